#pragma once

#include "engine/math/Color.h"
#include "engine/scene/WeakRef.h"
#include "ui/UITweener.h"

namespace engine {
class Graphic;
}

// Tints the node's UI graphic from `from` to `to` (alpha included). Without a graphic it reads as
// white and ignores the tint.
class TweenColor : public UITweener {
    ENGINE_COMPONENT(TweenColor)

  public:
    engine::Color from = engine::Color::white();
    engine::Color to = engine::Color::white();

    engine::Color value();
    void SetValue(const engine::Color& color);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    static TweenColor* Begin(engine::Node* node, float duration, const engine::Color& color);

    void OnUpdate(float factor, bool isFinished) override;

  private:
    engine::Graphic* Target();

    engine::WeakRef<engine::Graphic> graphic_;
};
