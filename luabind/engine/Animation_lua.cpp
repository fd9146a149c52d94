#include <string>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {

// Parameters by name or by hash (Animator.StringToHash), as in C++.
void RegisterAnimation(luabind::Registry& registry) {
    using engine::Animator;
    luabind::Class<engine::RuntimeAnimatorController>(registry, "RuntimeAnimatorController")
        .Base<engine::Asset>()
        .Property("animationClips", &engine::RuntimeAnimatorController::animationClips);
    ComponentClass<Animator>(registry, "Animator")
        .Base<engine::Behaviour>()
        .Fields()
        // Templates name the controller; scripts hold the controller itself.
        .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                  &Animator::SetRuntimeAnimatorController)
        .StaticMethod("StringToHash", [](std::string name) { return Animator::StringToHash(name); })
        .Method("SetFloat", [](Animator& a, std::string name, float v) { a.SetFloat(name, v); })
        .Method("SetFloat", [](Animator& a, int hash, float v) { a.SetFloat(hash, v); })
        .Method("GetFloat", [](const Animator& a, std::string name) { return a.GetFloat(name); })
        .Method("GetFloat", [](const Animator& a, int hash) { return a.GetFloat(hash); })
        .Method("SetInteger", [](Animator& a, std::string name, int v) { a.SetInteger(name, v); })
        .Method("SetInteger", [](Animator& a, int hash, int v) { a.SetInteger(hash, v); })
        .Method("GetInteger", [](const Animator& a, std::string name) { return a.GetInteger(name); })
        .Method("GetInteger", [](const Animator& a, int hash) { return a.GetInteger(hash); })
        .Method("SetBool", [](Animator& a, std::string name, bool v) { a.SetBool(name, v); })
        .Method("SetBool", [](Animator& a, int hash, bool v) { a.SetBool(hash, v); })
        .Method("GetBool", [](const Animator& a, std::string name) { return a.GetBool(name); })
        .Method("GetBool", [](const Animator& a, int hash) { return a.GetBool(hash); })
        .Method("SetTrigger", [](Animator& a, std::string name) { a.SetTrigger(name); })
        .Method("SetTrigger", [](Animator& a, int hash) { a.SetTrigger(hash); })
        .Method("ResetTrigger", [](Animator& a, std::string name) { a.ResetTrigger(name); })
        .Method("ResetTrigger", [](Animator& a, int hash) { a.ResetTrigger(hash); })
        // Play(stateName [, layer [, normalizedTime]]), by name or by hash; an unknown state is a
        // warning, as in C++.
        .Method("Play", [](Animator& a, std::string state) { a.Play(state); })
        .Method("Play", [](Animator& a, std::string state, int layer) { a.Play(state, layer); })
        .Method("Play", [](Animator& a, std::string state, int layer, float t) { a.Play(state, layer, t); })
        .Method("Play", [](Animator& a, int hash) { a.Play(hash); })
        .Method("Play", [](Animator& a, int hash, int layer) { a.Play(hash, layer); })
        .Method("Play", [](Animator& a, int hash, int layer, float t) { a.Play(hash, layer, t); })
        // One step of playback by deltaTime seconds, beside the frame's own.
        .Method("Update", [](Animator& a, float deltaTime) { a.Advance(deltaTime); });
    using engine::Animation;
    ComponentClass<Animation>(registry, "Animation")
        .Base<engine::Behaviour>()
        .Fields()
        // The default clip itself, as for the animator's controller.
        .Property("clip", &Animation::clip, &Animation::SetClip)
        .Property("isPlaying", &Animation::isPlaying)
        .Property("time", &Animation::time)
        .Method("AddClip", [](Animation& a, engine::AnimationClip* clip) { a.AddClip(clip); })
        // Play() the default clip or Play(name) one of the clips, from the start; false when
        // there is none (a warning for a name).
        .Method("Play", [](Animation& a) { return a.Play(); })
        .Method("Play", [](Animation& a, std::string name) { return a.Play(name); })
        .Method("Stop", [](Animation& a) { a.Stop(); })
        .Method("Update", [](Animation& a, float deltaTime) { a.Advance(deltaTime); });
}

}  // namespace luabind
