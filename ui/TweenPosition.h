#pragma once

#include "engine/math/Glm.h"
#include "ui/UITweener.h"

// Moves its node from `from` to `to`: the local position, or the world position with `worldSpace`.
class TweenPosition : public UITweener {
    ENGINE_COMPONENT(TweenPosition)

  public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    bool worldSpace = false;

    glm::vec3 value() const;
    // Inline: every running tween's frame ends here.
    void SetValue(const glm::vec3& position) {
        engine::Transform* place = this->place();
        if (worldSpace) {
            place->SetPosition(position);
        } else {
            place->SetLocalPosition(position);
        }
    }

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    // The node's position tween, from where the node is to `position` over `duration`; a duration
    // of 0 puts the node there at once.
    static TweenPosition* Begin(engine::Node* node, float duration, const glm::vec3& position,
                                bool worldSpace = false);

    void OnUpdate(float factor, bool isFinished) override;
};
