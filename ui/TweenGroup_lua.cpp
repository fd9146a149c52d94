/*
 * Binds TweenGroup for Lua scripts, with its group number, its collected tweens and the four
 * commands that act on them all.
 */
#include "luabind/engine/EngineBinding.h"
#include "ui/TweenGroup.h"
#include "ui/UITweener.h"

void RegisterTweenGroup(luabind::Registry& registry) {
    // Changing tweenGroup from a script does not collect again: the commands keep using the
    // children list, which Awake filled by comparing the number at that time.
    luabind::ComponentClass<TweenGroup>(registry, "TweenGroup")
        .Base<engine::Behaviour>()
        .Doc("Plays the tweens on its node and below that carry its group number together.")
        .Fields()
        .FieldDoc("tweenGroup", "The group number collected, once, when the group is created.")
        .FieldDoc("children", "The collected tweens, in hierarchy order.")
        .Method("ResetToBeginning", &TweenGroup::ResetToBeginning)
        .Doc("", "ResetToBeginning on every tween of the group.")
        .Method("PlayForward", &TweenGroup::PlayForward)
        .Doc("", "PlayForward on every tween of the group.")
        .Method("PlayReverse", &TweenGroup::PlayReverse)
        .Doc("", "PlayReverse on every tween of the group.")
        .Method("Stop", &TweenGroup::Stop)
        .Doc("", "Stop on every tween of the group.");
}
