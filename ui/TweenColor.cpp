/*
 * Blends two colours channel by channel and writes the result to the node's graphic. Reads and
 * writes share one cached lookup in Target, and Begin starts from the colour the graphic has now.
 */
#include "ui/TweenColor.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/Graphic.h"

engine::Graphic* TweenColor::Target() {
    // A destroyed graphic reads as null here, so the next call looks for a replacement.
    if (graphic_.Get() == nullptr) {
        graphic_ = GetComponent<engine::Graphic>();
    }
    return graphic_.Get();
}

engine::Color TweenColor::value() {
    engine::Graphic* graphic = Target();
    return graphic != nullptr ? graphic->color() : engine::Color::white();
}

void TweenColor::SetValue(const engine::Color& color) {
    if (engine::Graphic* graphic = Target()) {
        graphic->SetColor(color);
    }
}

void TweenColor::OnUpdate(float factor, bool /*isFinished*/) {
    const float keep = 1.0f - factor;
    // With red going from 1 to 0, a factor of 0.25 gives 1 * 0.75 + 0 * 0.25 = 0.75.
    SetValue(engine::Color(from.r * keep + to.r * factor, from.g * keep + to.g * factor,
                           from.b * keep + to.b * factor, from.a * keep + to.a * factor));
}

TweenColor* TweenColor::Begin(engine::Node* node, float duration, const engine::Color& color) {
    return UITweener::Begin<TweenColor>(node, duration, [&](TweenColor& tween) {
        tween.from = tween.value();
        tween.to = color;
    });
}

TV_REFLECT(TweenColor, "TweenColor", UITweener) {
    type.Field("from", &TweenColor::from).Field("to", &TweenColor::to);
}
