#pragma once

#include "engine/scene/Behaviour.h"

// Restarts the first tween on its node forwards or backwards: the target of callback lists set up
// on nodes (a button's click list with a bool argument).
class TvGameAnimator : public engine::Behaviour {
    ENGINE_COMPONENT(TvGameAnimator)

  public:
    void PlayTween(bool forward);
};
