/*
 * Turns a node between two sets of Euler angles, converting to a quaternion only when the rotation
 * is written. Current rotations are read as quaternions and turned back into angles for from and
 * to.
 */
#include "ui/TweenRotation.h"

#include "engine/math/Quaternion.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Transform.h"

glm::quat TweenRotation::value() const {
    return place()->localRotation();
}

void TweenRotation::SetValue(const glm::quat& rotation) {
    place()->SetLocalRotation(rotation);
}

void TweenRotation::SetStartToCurrentValue() {
    from = engine::QuatToEuler(value());
}

void TweenRotation::SetEndToCurrentValue() {
    to = engine::QuatToEuler(value());
}

void TweenRotation::OnUpdate(float factor, bool /*isFinished*/) {
    if (quaternionLerp) {
        SetValue(engine::SlerpUnclamped(engine::EulerToQuat(from), engine::EulerToQuat(to), factor));
    } else {
        // Blending the angles keeps full turns: 0 to 360 at factor 0.5 gives 180, while the
        // quaternion branch sees two equal orientations.
        SetValue(engine::EulerToQuat(from * (1.0f - factor) + to * factor));
    }
}

TweenRotation* TweenRotation::Begin(engine::Node* node, float duration, const glm::quat& rotation) {
    return UITweener::Begin<TweenRotation>(node, duration, [&](TweenRotation& tween) {
        tween.from = engine::QuatToEuler(tween.value());
        // A quaternion carries no count of turns, so a full spin has to be set through from and to
        // instead.
        tween.to = engine::QuatToEuler(rotation);
    });
}

TV_REFLECT(TweenRotation, "TweenRotation", UITweener) {
    type.Field("from", &TweenRotation::from)
        .Field("to", &TweenRotation::to)
        .Field("quaternionLerp", &TweenRotation::quaternionLerp);
}
