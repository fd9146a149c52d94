/*
 * Places a node on a curve at a given parameter, then turns it. OnUpdate passes the factor through
 * SetValue, which also records it, while UpdateCurve does the same placing without the record.
 * Position has to be updated before the look, because the heading is measured from the node's new
 * place.
 */
#include "ui/TweenCurve.h"

#include <algorithm>

#include "cinematics/curves/Curve.h"
#include "engine/core/Time.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"

void TweenCurve::OnUpdate(float factor, bool /*isFinished*/) {
    SetValue(factor);
}

void TweenCurve::SetValue(float value) {
    position = _value = value;
    UpdatePosition();
    UpdateLook();
}

void TweenCurve::UpdateCurve(float t) {
    position = t;
    UpdatePosition();
    UpdateLook();
}

void TweenCurve::UpdatePosition() {
    const Curve* path = curve.Get();
    if (path == nullptr) {
        return;
    }
    // A factor of 1.2 becomes 1 here, which also makes UpdateLook leave the heading alone; _value
    // still holds 1.2.
    position = std::clamp(position, 0.0f, 1.0f);
    const glm::vec3 target = path->GetPosition(position);
    if (transform()->position() != target) {
        transform()->SetPosition(target);
    }
}

void TweenCurve::UpdateLook() {
    if (position >= 1.0f) {
        return;
    }
    engine::Transform* self = transform();
    glm::vec3 direction(0.0f);
    bool turn = true;
    if (const engine::Transform* target = lookAtTarget.Get()) {
        direction = engine::Normalize(target->position() - self->position());
    } else if (const Curve* path = curve.Get(); lookAtDirection && path != nullptr) {
        direction = path->GetForwardNormal(position, 0.01f, true);
    } else {
        turn = false;
    }
    // A zero direction, as when the node stands on its target, gives no heading, so the node keeps
    // the one it has.
    if (turn && self->forward() != direction && glm::dot(direction, direction) > 0.0f) {
        // The last argument is a fraction of the remaining turn: strength 2 with a 0.02 s frame
        // covers 0.04 of it.
        const glm::vec3 forward =
            softLook ? engine::Slerp(self->forward(), direction, lookStrength * engine::Time::deltaTime())
                     : direction;
        self->SetForward(forward);
    }
    // Read after the turn, so x and y keep the new heading and only the roll is put back.
    const glm::vec3 euler = self->localEulerAngles();
    if (euler.z != roll) {
        self->SetLocalEulerAngles(glm::vec3(euler.x, euler.y, roll));
    }
}

TV_REFLECT(TweenCurve, "TweenCurve", UITweener) {
    type.Field("curve", &TweenCurve::curve)
        .Field("lookAtTarget", &TweenCurve::lookAtTarget)
        .Field("lookAtDirection", &TweenCurve::lookAtDirection)
        .Field("softLook", &TweenCurve::softLook)
        .Field("lookStrength", &TweenCurve::lookStrength);
}
