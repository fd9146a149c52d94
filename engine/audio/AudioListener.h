#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

// The ears of the scene: scenes carry one on the main camera. With no mixer behind the stand-in it
// holds only the global volume and pause that scripts set and read back.
class AudioListener final : public Behaviour {
    ENGINE_COMPONENT(AudioListener)
  public:
    AudioListener() = default;

    // 0..1 (clamped); 1 after Runtime::Reset.
    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace engine
