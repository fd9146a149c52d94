#pragma once

#include "engine/scene/WeakRef.h"
#include "ui/UITweener.h"

namespace engine {
class CanvasGroup;
class Graphic;
}  // namespace engine

// Fades from `from` to `to`: the alpha of the canvas group on its node (the whole subtree), or,
// without one, the colour alpha of the node's UI graphic. Found on first use and kept; a node with
// neither reads as 1 and ignores the fade.
class TweenAlpha : public UITweener {
    ENGINE_COMPONENT(TweenAlpha)

  public:
    float from = 1.0f;
    float to = 1.0f;

    float value();
    void SetValue(float alpha);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    static TweenAlpha* Begin(engine::Node* node, float duration, float alpha);

    void OnUpdate(float factor, bool isFinished) override;

  private:
    void FindTarget();

    engine::WeakRef<engine::CanvasGroup> group_;
    engine::WeakRef<engine::Graphic> graphic_;
};
