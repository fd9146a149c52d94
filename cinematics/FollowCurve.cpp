/*
 * Moves a node along an authored path. Play copies one config into the working members and
 * rewinds; each UpdateCurve turns elapsed seconds into a fraction of the motion and passes it
 * through the easing curve to get position. It then moves the node before turning it, because the
 * direction to a look target is measured from the new place.
 */
#include "cinematics/FollowCurve.h"

#include <algorithm>
#include <string>

#include "cinematics/curves/Curve.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Vector.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

// The default easing is a straight line from (0, 0) to (1, 1), which leaves the fraction
// unchanged.
FollowCurve::FollowCurve()
    : curveConfigs(1), animCurve(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

bool FollowCurve::Play(int index) {
    if (index < 0 || index >= static_cast<int>(curveConfigs.size())) {
        engine::Log::Warning("Play Curve Index Out Of Range:" + std::to_string(index));
        return false;
    }
    const CurveConfig& config = curveConfigs[static_cast<std::size_t>(index)];
    curve = config.curve;
    lookAtTarget = config.lookAtTarget;
    time = config.time;
    lookAtDirection = config.lookAtDirection;
    animCurve = config.animCurve;
    softLook = config.softLook;
    lookStrength = config.lookStrength;
    position = 0.0f;
    return true;
}

void FollowCurve::UpdateCurve(float t) {
    // A motion of no length (or a negative one) has already reached its end.
    float fraction = time > 0.0f ? std::min(time, t) / time : 1.0f;
    // With time 4 and t 1 the fraction is 0.25; any t past 4 is held at 1.
    position = animCurve.Evaluate(fraction);
    UpdatePosition();
    UpdateLook();
}

void FollowCurve::UpdatePosition() {
    Curve* path = curve.Get();
    if (path == nullptr) {
        return;
    }
    // An authored easing curve can leave 0..1, for example reach 1.1, which would ask for a point
    // beyond the path. UpdateLook reads the clamped value too.
    position = std::clamp(position, 0.0f, 1.0f);
    glm::vec3 p = path->GetPosition(position);
    if (transform()->position() != p) {
        transform()->SetPosition(p);
    }
}

void FollowCurve::UpdateLook() {
    // At the end of the path the node keeps its last turn, even when it has a target to look at.
    if (position >= 1.0f) {
        return;
    }
    engine::Transform* own = transform();
    glm::vec3 wanted(0.0f);
    bool haveWanted = false;
    if (engine::Node* target = lookAtTarget.Get()) {
        wanted = engine::Normalize(target->transform()->position() - own->position());
        haveWanted = true;
    } else if (Curve* path = curve.Get(); lookAtDirection && path != nullptr) {
        wanted = path->GetForwardNormal(position, 0.01f, true);
        haveWanted = true;
    }
    glm::vec3 forward = own->forward();
    if (haveWanted && forward != wanted && glm::length(wanted) > 0.0f) {
        glm::vec3 next = wanted;
        if (softLook) {
            // The share of the turn made in this frame: strength 2 at 0.02 seconds covers 0.04 of
            // the remaining angle.
            next = engine::Slerp(forward, wanted, lookStrength * engine::Time::deltaTime());
        }
        own->LookAt(own->position() + next);
    }
    glm::vec3 euler = own->localEulerAngles();
    // This also runs when no turn was made, so roll that came from elsewhere is removed as well.
    if (euler.z != 0.0f) {
        own->SetLocalEulerAngles(glm::vec3(euler.x, euler.y, 0.0f));
    }
}
