/*
 * Fades a node by blending two alphas and writing the result to the canvas group or graphic that
 * FindTarget has cached. Reads and writes both run that lookup first, so either can be the first
 * call. Begin takes the alpha currently shown as the start, so a new fade continues from there.
 */
#include "ui/TweenAlpha.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

void TweenAlpha::FindTarget() {
    // A target destroyed meanwhile reads as empty, so a replacement is found again.
    if (group_.Get() == nullptr && graphic_.Get() == nullptr) {
        // The choice holds while its target lives: a group added after a graphic was found is not
        // picked up.
        group_ = GetComponent<engine::CanvasGroup>();
        if (group_.Get() == nullptr) {
            graphic_ = GetComponent<engine::Graphic>();
        }
    }
}

float TweenAlpha::value() {
    FindTarget();
    if (engine::CanvasGroup* group = group_.Get()) {
        return group->alpha;
    }
    if (engine::Graphic* graphic = graphic_.Get()) {
        return graphic->color().a;
    }
    return 1.0f;
}

void TweenAlpha::SetValue(float alpha) {
    FindTarget();
    if (engine::CanvasGroup* group = group_.Get()) {
        group->alpha = alpha;
    } else if (engine::Graphic* graphic = graphic_.Get()) {
        // Only the alpha is replaced, so the graphic's red, green and blue survive the fade.
        engine::Color color = graphic->color();
        color.a = alpha;
        graphic->SetColor(color);
    }
}

void TweenAlpha::OnUpdate(float factor, bool /*isFinished*/) {
    SetValue(from * (1.0f - factor) + to * factor);
}

TweenAlpha* TweenAlpha::Begin(engine::Node* node, float duration, float alpha) {
    return UITweener::Begin<TweenAlpha>(node, duration, [&](TweenAlpha& tween) {
        tween.from = tween.value();
        tween.to = alpha;
    });
}

TV_REFLECT(TweenAlpha, "TweenAlpha", UITweener) {
    type.Field("from", &TweenAlpha::from).Field("to", &TweenAlpha::to);
}
