#pragma once

#include "engine/math/Glm.h"
#include "ui/UITweener.h"

// Turns its node (local rotation) between two sets of Euler angles in degrees. By default each
// angle is interpolated on its own, so 0 to 360 is a full turn; with `quaternionLerp` the node takes
// the shortest way between the two orientations.
class TweenRotation : public UITweener {
    ENGINE_COMPONENT(TweenRotation)

  public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    bool quaternionLerp = false;

    glm::quat value() const;
    void SetValue(const glm::quat& rotation);

    void SetStartToCurrentValue() override;
    void SetEndToCurrentValue() override;

    // The node's rotation tween, from its current local rotation to `rotation`.
    static TweenRotation* Begin(engine::Node* node, float duration, const glm::quat& rotation);

    void OnUpdate(float factor, bool isFinished) override;
};
