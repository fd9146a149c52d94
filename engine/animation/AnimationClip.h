#pragma once

#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

// A call the animation makes into the node's components when its time passes `time`.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

// An animation asset: its name, length and events. The curves it plays come with the
// animation system; what the shell reads of a clip is its name and length.
class AnimationClip final : public Object {
  public:
    explicit AnimationClip(std::string name, float length = 0.0f, float frameRate = 60.0f);

    // Seconds.
    float length() const { return length_; }
    void SetLength(float seconds) { length_ = seconds; }
    float frameRate() const { return frameRate_; }
    void SetFrameRate(float frameRate) { frameRate_ = frameRate; }
    bool isLooping() const { return isLooping_; }
    void SetLooping(bool looping) { isLooping_ = looping; }

    // Kept in time order.
    const std::vector<AnimationEvent>& events() const { return events_; }
    void AddEvent(AnimationEvent event);

  private:
    float length_;
    float frameRate_;
    bool isLooping_ = false;
    std::vector<AnimationEvent> events_;
};

}  // namespace engine
