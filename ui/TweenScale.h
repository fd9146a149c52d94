/*
 * Declares a tween of a node's local scale, whose ends can be set directly, copied from the node
 * or filled in by Begin.
 */
#pragma once

#include "engine/math/Glm.h"
#include "ui/UITweener.h"

// Scales its node from `from` to `to` (local scale).
class TweenScale : public UITweener {
    ENGINE_COMPONENT(TweenScale)

  public:
    // Both ends default to 1, the unscaled size, not to 0, which would collapse the node.
    glm::vec3 from{1.0f};
    glm::vec3 to{1.0f};

    glm::vec3 value() const;
    void SetValue(const glm::vec3& scale);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    static TweenScale* Begin(engine::Node* node, float duration, const glm::vec3& scale);

    void OnUpdate(float factor, bool isFinished) override;
};
