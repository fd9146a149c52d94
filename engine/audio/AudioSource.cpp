/*
 * Playback calls become entries in one process-wide record instead of sound, and the listener's
 * volume and pause live in that same state. Play, Stop, Pause and UnPause update the source's two
 * flags and then go through Append, while PlayOneShot only appends. A call refused with a warning
 * leaves both the flags and the record untouched.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

namespace engine {
namespace {

struct AudioState {
    std::vector<AudioCall> record;
    float listenerVolume = 1.0f;
    bool listenerPaused = false;
};

// The static initialiser installs the reset handler once, on first use. The handler assigns a
// fresh value to the same object, so a reference obtained from Record() stays valid across a reset
// and then sees an empty list.
AudioState& State() {
    static AudioState state;
    static const bool resetInstalled = [] {
        Runtime::AddResetHandler([] { State() = AudioState(); });
        return true;
    }();
    (void)resetInstalled;
    return state;
}

}  // namespace

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Append(std::string_view action, std::string_view clip, float volume) const {
    State().record.push_back(AudioCall{name(), std::string(action), std::string(clip), volume});
}

void AudioSource::Play() {
    if (clip_.empty()) {
        Log::Warning(Concat("AudioSource on '", name(), "': Play without a clip."));
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(Concat("AudioSource on '", name(), "': can not play a disabled audio source."));
        return;
    }
    playing_ = true;
    paused_ = false;
    Append("Play", clip_, EffectiveVolume(1.0f));
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    Append("Stop", clip_, EffectiveVolume(1.0f));
}

// paused_ is set only if the source was playing, so UnPause can't start one that was stopped or
// never played. A second Pause finds playing_ false and keeps paused_ as it is. The call is
// recorded even when no flag changes.
void AudioSource::Pause() {
    if (playing_) {
        paused_ = true;
    }
    playing_ = false;
    Append("Pause", clip_, EffectiveVolume(1.0f));
}

void AudioSource::UnPause() {
    if (paused_) {
        playing_ = true;
        paused_ = false;
    }
    Append("UnPause", clip_, EffectiveVolume(1.0f));
}

void AudioSource::PlayOneShot(std::string_view clip, float volumeScale) {
    if (clip.empty()) {
        Log::Warning(Concat("AudioSource on '", name(), "': PlayOneShot without a clip."));
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(Concat("AudioSource on '", name(), "': can not play a disabled audio source."));
        return;
    }
    // With a volume of 0.5 and a scale of 0.5 the entry holds 0.25; the listener's volume is not
    // factored in.
    Append("PlayOneShot", clip, EffectiveVolume(volumeScale));
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && !clip_.empty()) {
        Play();
    }
}

// Clearing paused_ as well keeps a later UnPause from resuming playback that was cut off by
// disabling. Nothing is appended here, so the record shows no Stop.
void AudioSource::OnDisable() {
    playing_ = false;
    paused_ = false;
}

const std::vector<AudioCall>& AudioSource::Record() {
    return State().record;
}
void AudioSource::ClearRecord() {
    State().record.clear();
}

float AudioListener::volume() {
    return State().listenerVolume;
}
void AudioListener::SetVolume(float volume) {
    State().listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}
bool AudioListener::pause() {
    return State().listenerPaused;
}
void AudioListener::SetPause(bool paused) {
    State().listenerPaused = paused;
}

}  // namespace engine

TV_REFLECT(engine::AudioSource, "AudioSource", engine::Behaviour) {
    using engine::AudioSource;
    type.Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake)
        .Property("isPlaying", &AudioSource::isPlaying);
}

TV_REFLECT(engine::AudioListener, "AudioListener", engine::Behaviour) {}
