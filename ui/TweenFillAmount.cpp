/*
 * Blends two fill amounts and writes the result to the image on the node. Reading and writing both
 * go through CachedImage, so neither needs the other to have run first.
 */
#include "ui/TweenFillAmount.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"

namespace TvFramework {

engine::Image* TweenFillAmount::CachedImage() {
    // A destroyed image reads as empty, so a replacement added later is found again.
    if (image_.Get() == nullptr) {
        image_ = GetComponent<engine::Image>();
    }
    return image_.Get();
}

float TweenFillAmount::value() {
    engine::Image* image = CachedImage();
    return image != nullptr ? image->fillAmount() : 0.0f;
}

void TweenFillAmount::SetValue(float fillAmount) {
    if (engine::Image* image = CachedImage()) {
        image->SetFillAmount(fillAmount);
    }
}

void TweenFillAmount::OnUpdate(float factor, bool /*isFinished*/) {
    // From 1 to 0, a factor of 0.25 leaves the image 0.75 filled.
    SetValue(from * (1.0f - factor) + to * factor);
}

}  // namespace TvFramework

// The registered name leaves out the namespace and is the same one the Lua binding uses.
TV_REFLECT(TvFramework::TweenFillAmount, "TweenFillAmount", UITweener) {
    type.Field("from", &TvFramework::TweenFillAmount::from).Field("to", &TvFramework::TweenFillAmount::to);
}
