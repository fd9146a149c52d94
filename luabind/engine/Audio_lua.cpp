/*
 * Binds sound playback to Lua: AudioSource offers playback control on a component, while
 * AudioListener offers volume and pause as static properties, set through the class and not
 * through one listener.
 */
#include <optional>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Reflect.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {

void RegisterAudio(luabind::Registry& registry) {
    using engine::AudioListener;
    using engine::AudioSource;
    ComponentClass<AudioSource>(registry, "AudioSource")
        .Base<engine::Behaviour>()
        .Fields()
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("PlayOneShot", [](AudioSource& source, std::string clip, std::optional<float> volumeScale) {
            // Without a scale the clip plays at factor 1, so PlayOneShot(clip) and
            // PlayOneShot(clip, 1) are the same call.
            source.PlayOneShot(clip, volumeScale.value_or(1.0f));
        });
    ComponentClass<AudioListener>(registry, "AudioListener")
        .Base<engine::Behaviour>()
        .StaticProperty("volume", &AudioListener::volume, &AudioListener::SetVolume)
        .StaticProperty("pause", &AudioListener::pause, &AudioListener::SetPause);
}

}  // namespace luabind
