#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.h"

namespace engine {

// One call made on an audio component, as the stand-in records it.
struct AudioCall {
    std::string node;     // the node's name at the time of the call
    std::string action;   // "Play", "PlayOneShot", "Stop", "Pause", "UnPause"
    std::string clip;     // the clip named by the call (the source's clip for Play)
    float volume = 1.0f;  // the effective volume: source volume (times the one-shot scale), 0 when muted
};

// A sound emitter. There is no mixer behind it: the stand-in keeps the settings and state scripts
// read back, and appends every playback call to a process-wide record that tests inspect, so game
// code that plays sounds runs and can be checked without a device. Clips are named, not loaded.
//
// isPlaying turns true with Play (or playOnAwake on enable) and false with Stop, Pause or
// disabling; the stand-in knows no clip lengths, so a clip that does not loop still plays until
// stopped. PlayOneShot is fire-and-forget and does not change isPlaying.
class AudioSource final : public Behaviour {
    ENGINE_COMPONENT(AudioSource)
  public:
    AudioSource() = default;

    const std::string& clip() const { return clip_; }
    void SetClip(std::string clip) { clip_ = std::move(clip); }
    // 0..1 (clamped).
    float volume() const { return volume_; }
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch) { pitch_ = pitch; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }
    bool isPlaying() const { return playing_; }

    // Ignored (with a warning) without a clip or while the source is not active and enabled.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays clip once at volume * volumeScale, beside whatever the source plays.
    void PlayOneShot(std::string_view clip, float volumeScale = 1.0f);

    // Every call since the last ClearRecord (or Runtime::Reset), oldest first.
    static const std::vector<AudioCall>& Record();
    static void ClearRecord();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Append(std::string_view action, std::string_view clip, float volume) const;
    float EffectiveVolume(float scale) const { return mute_ ? 0.0f : volume_ * scale; }

    std::string clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace engine
