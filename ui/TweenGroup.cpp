/*
 * Collects the tweens that carry this group's number and passes each play, reverse, stop or reset
 * on to them. Awake fills the list, and the four commands walk it through ForEach, so before Awake
 * they reach nothing unless the list was filled another way.
 */
#include "ui/TweenGroup.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "ui/UITweener.h"

void TweenGroup::Awake() {
    // Cleared first, so running Awake again rebuilds the list without duplicates.
    children.clear();
    for (UITweener* tween : node()->GetComponentsInChildren<UITweener>(true)) {
        if (tween->tweenGroup == tweenGroup) {
            children.emplace_back(tween);
        }
    }
}

template <typename F>
void TweenGroup::ForEach(F&& operation) {
    // A copy: an operation's callbacks may change the list.
    const std::vector<engine::WeakRef<UITweener>> tweens = children;
    // The copy holds weak references, so a tween destroyed by an earlier one's callback reads as
    // null and is skipped.
    for (const engine::WeakRef<UITweener>& child : tweens) {
        if (UITweener* tween = child.Get()) {
            operation(*tween);
        }
    }
}

void TweenGroup::ResetToBeginning() {
    ForEach([](UITweener& tween) { tween.ResetToBeginning(); });
}

void TweenGroup::PlayForward() {
    ForEach([](UITweener& tween) { tween.PlayForward(); });
}

void TweenGroup::PlayReverse() {
    ForEach([](UITweener& tween) { tween.PlayReverse(); });
}

void TweenGroup::Stop() {
    ForEach([](UITweener& tween) { tween.Stop(); });
}

TV_REFLECT(TweenGroup, "TweenGroup", engine::Behaviour) {
    type.Field("tweenGroup", &TweenGroup::tweenGroup)
        .Field("children", &TweenGroup::children, engine::FieldFlags::Transient);
}
