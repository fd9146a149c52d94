#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

class UITweener;

// Plays, reverses, stops or resets together every tween on its node and below (inactive ones
// included) whose `tweenGroup` is this group's number. The tweens are collected once, on creation:
// tweens added later are not included.
class TweenGroup : public engine::Behaviour {
    ENGINE_COMPONENT(TweenGroup)

  public:
    int tweenGroup = 0;
    // In hierarchy order; not saved.
    std::vector<engine::WeakRef<UITweener>> children;

    void Awake() override;

    void ResetToBeginning();
    void PlayForward();
    void PlayReverse();
    void Stop();

  private:
    template <typename F>
    void ForEach(F&& operation);
};
