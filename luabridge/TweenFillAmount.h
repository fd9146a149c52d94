#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Image;
}

namespace TvFramework {

// Tweens the fill amount of the UI image on its node from `from` to `to`. The tween package's base
// tween drives it: at each step it calls OnUpdate with the eased factor. Until that base exists
// the component stands on Behaviour and anything (a test, a script through `value`) may step it.
class TweenFillAmount : public engine::Behaviour {
    ENGINE_COMPONENT(TweenFillAmount)

  public:
    float from = 1.0f;
    float to = 1.0f;

    // The fill amount of the image on this node (found on first use and kept); 0 without one,
    // and setting it then changes nothing.
    float value();
    void SetValue(float fillAmount);

    void SetStartToCurrentValue() { from = value(); }
    void SetEndToCurrentValue() { to = value(); }

    // One tween step: value = from * (1 - factor) + to * factor. `isFinished` marks the last step
    // of a play; the fill needs nothing extra then.
    void OnUpdate(float factor, bool isFinished);

  private:
    engine::Image* CachedImage();

    engine::WeakRef<engine::Image> image_;
};

}  // namespace TvFramework
