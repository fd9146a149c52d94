/*
 * Evaluates keyframed transform curves and applies them to a node hierarchy. SampleAnimation
 * brings the time into the clip, resolves each curve's path from the root, asks
 * TransformCurve::Evaluate for a value and writes or blends it into the matching local property.
 * Validate checks the key order, value counts and finiteness that evaluation relies on, and
 * AddEvent keeps the event list sorted by time.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Curve values hold a quaternion as x, y, z, w, while glm's constructor takes w first.
glm::quat AsQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

glm::vec4 Blend(const TransformCurve& curve, const glm::vec4& a, const glm::vec4& b, float t) {
    if (curve.property != TransformProperty::LocalRotation) {
        return glm::mix(a, b, t);
    }
    // Spherical, along the shorter arc (the two signs of a quaternion are one rotation), so the
    // angle moves evenly with time as glTF's linear rotations do.
    const glm::vec4 target = glm::dot(a, b) < 0.0f ? -b : b;
    const glm::quat q = glm::slerp(AsQuat(a), AsQuat(target), t);
    return glm::vec4(q.x, q.y, q.z, q.w);
}

bool AllFinite(const glm::vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

// Values lie flat in key order; a cubic spline has three per key: in-tangent, value, out-tangent.
// Times outside the keys hold the first or last value. A curve with no keys or too few values
// gives a neutral result: scale 1, the identity rotation or position 0.
glm::vec4 TransformCurve::Evaluate(float time) const {
    const int stride = valuesPerKey();
    const int middle = stride == 3 ? 1 : 0;
    if (times.empty() || values.size() < times.size() * stride) {
        return property == TransformProperty::LocalScale      ? glm::vec4(1.0f)
               : property == TransformProperty::LocalRotation ? glm::vec4(0, 0, 0, 1)
                                                              : glm::vec4(0.0f);
    }
    // Written so that NaN takes the first key: the search below would run off the end for it.
    if (!(time > times.front())) {
        return values[middle];
    }
    if (time >= times.back()) {
        return values[(times.size() - 1) * stride + middle];
    }
    // The early returns guarantee a later key and one before it. With key times 0, 1, 1, 2 and
    // time 1, next is 3 and key is 2, so of two keys at one instant the later one rules.
    const std::size_t next = std::upper_bound(times.begin(), times.end(), time) - times.begin();
    const std::size_t key = next - 1;
    const float span = times[next] - times[key];
    const float t = span > 0.0f ? (time - times[key]) / span : 0.0f;
    switch (interpolation) {
        case CurveInterpolation::Step:
            return values[key];
        case CurveInterpolation::Linear:
            return Blend(*this, values[key], values[next], t);
        case CurveInterpolation::CubicSpline: {
            const glm::vec4 p0 = values[key * 3 + 1];
            // Tangents are slopes per unit of time; multiplying by span turns them into slopes
            // over t, which runs from 0 to 1.
            const glm::vec4 m0 = values[key * 3 + 2] * span;
            const glm::vec4 p1 = values[next * 3 + 1];
            const glm::vec4 m1 = values[next * 3] * span;
            const float t2 = t * t, t3 = t2 * t;
            // Cubic Hermite weights: at t = 0 only p0 counts and at t = 1 only p1, so the curve
            // passes through both keys. At t = 0.5 the four weights are 0.5, 0.125, 0.5 and
            // -0.125.
            glm::vec4 v = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 +
                          (t3 - t2) * m1;
            if (property == TransformProperty::LocalRotation) {
                // Blending the components separately leaves the unit length a rotation needs, so
                // it is restored here; a zero-length result falls back to the earlier key.
                const float length = glm::length(v);
                v = length > 0.0f ? v / length : p0;
            }
            return v;
        }
    }
    return values[key];
}

AnimationClip::AnimationClip(std::string name, float length, float frameRate)
    : Asset(AssetType::AnimationClip, std::move(name)), length_(length), frameRate_(frameRate) {}

void AnimationClip::AddEvent(AnimationEvent event) {
    // After events of the same time, so events at one instant fire in the order added.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float time, const AnimationEvent& e) { return time < e.time; });
    events_.insert(at, std::move(event));
}

void AnimationClip::SampleAnimation(Transform& root, float time, bool loop, float weight) const {
    // fmod keeps the sign of the time, so -0.5 in a 2 s clip becomes -0.5 + 2 = 1.5, and a time of
    // exactly 2 wraps to 0. A zero-length clip takes the clamp instead, since fmod by zero gives
    // NaN.
    if (loop && length_ > 0.0f) {
        time = std::fmod(time, length_);
        if (time < 0.0f) {
            time += length_;
        }
    } else {
        time = std::clamp(time, 0.0f, std::max(length_, 0.0f));
    }
    for (const TransformCurve& curve : curves_) {
        Transform* target = curve.path.empty() ? &root : root.Find(curve.path);
        if (target == nullptr) {
            continue;
        }
        const glm::vec4 value = curve.Evaluate(time);
        // A weight of 1 or more overwrites the property. A smaller one moves its current value
        // toward the sample, so the result depends on what was written before, and the order of
        // blended clips matters.
        const bool full = weight >= 1.0f;
        switch (curve.property) {
            case TransformProperty::LocalPosition:
                target->SetLocalPosition(full ? glm::vec3(value)
                                              : glm::mix(target->localPosition(), glm::vec3(value), weight));
                break;
            case TransformProperty::LocalRotation:
                target->SetLocalRotation(full ? AsQuat(value)
                                              : glm::slerp(target->localRotation(), AsQuat(value), weight));
                break;
            case TransformProperty::LocalScale:
                target->SetLocalScale(full ? glm::vec3(value)
                                           : glm::mix(target->localScale(), glm::vec3(value), weight));
                break;
        }
    }
}

bool AnimationClip::Validate(std::string& error) const {
    // NaN compares false with everything, so the range tests alone would let it through.
    if (!std::isfinite(length_) || length_ < 0.0f || !std::isfinite(frameRate_) || frameRate_ <= 0.0f) {
        error = Concat("clip has length ", length_, " and frame rate ", frameRate_);
        return false;
    }
    for (std::size_t c = 0; c < curves_.size(); ++c) {
        const TransformCurve& curve = curves_[c];
        const std::string where = Concat("curve ", c, " ('", curve.path, "')");
        if (curve.values.size() != curve.times.size() * curve.valuesPerKey()) {
            error = Concat(where, " has ", curve.values.size(), " values for ", curve.times.size(), " keys");
            return false;
        }
        for (std::size_t k = 0; k < curve.times.size(); ++k) {
            // Equal neighbouring times pass, which allows an instant jump; a decrease is refused
            // because the binary search in Evaluate needs sorted keys.
            if (!std::isfinite(curve.times[k]) || (k > 0 && curve.times[k] < curve.times[k - 1])) {
                error = Concat(where, " key ", k, " has time ", curve.times[k], " out of order");
                return false;
            }
        }
        for (const glm::vec4& value : curve.values) {
            if (!AllFinite(value)) {
                error = Concat(where, " has a value that is not a finite number");
                return false;
            }
        }
    }
    for (const AnimationEvent& event : events_) {
        // Playback never reaches a time outside the clip: such an event would silently never fire.
        if (!std::isfinite(event.time) || event.time < 0.0f || event.time > length_) {
            error = Concat("event '", event.functionName, "' has time ", event.time,
                           " outside the clip (0 to ", length_, " s)");
            return false;
        }
    }
    return true;
}

}  // namespace engine
