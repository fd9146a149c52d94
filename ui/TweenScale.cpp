/*
 * Scales a node by blending two local scales, axis by axis, and writing the result to its
 * transform.
 */
#include "ui/TweenScale.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Transform.h"

glm::vec3 TweenScale::value() const {
    return place()->localScale();
}

void TweenScale::SetValue(const glm::vec3& scale) {
    place()->SetLocalScale(scale);
}

void TweenScale::OnUpdate(float factor, bool /*isFinished*/) {
    SetValue(from * (1.0f - factor) + to * factor);
}

TweenScale* TweenScale::Begin(engine::Node* node, float duration, const glm::vec3& scale) {
    return UITweener::Begin<TweenScale>(node, duration, [&](TweenScale& tween) {
        // Starting from the present scale lets a new tween take over from a half-finished one
        // without a jump.
        tween.from = tween.value();
        tween.to = scale;
    });
}

TV_REFLECT(TweenScale, "TweenScale", UITweener) {
    type.Field("from", &TweenScale::from).Field("to", &TweenScale::to);
}
