#pragma once

#include "engine/scene/WeakRef.h"
#include "ui/UITweener.h"

namespace engine {
class Image;
}

namespace TvFramework {

// Tweens the fill amount of the UI image on its node from `from` to `to`.
class TweenFillAmount : public UITweener {
    ENGINE_COMPONENT(TweenFillAmount)

  public:
    float from = 1.0f;
    float to = 1.0f;

    // The fill amount of the image on this node (found on first use and kept); 0 without one,
    // and setting it then changes nothing.
    float value();
    void SetValue(float fillAmount);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    // value = from * (1 - factor) + to * factor.
    void OnUpdate(float factor, bool isFinished) override;

  private:
    engine::Image* CachedImage();

    engine::WeakRef<engine::Image> image_;
};

}  // namespace TvFramework
