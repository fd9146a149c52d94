/*
 * Evaluates a curve through keyframes by cubic interpolation and edits its keys. SetKeys, AddKey
 * and MoveKey keep the keys sorted by time, which Evaluate needs for its binary search. Evaluate
 * first wraps the time into the key range, then finds the two keys around it and blends them in
 * EvaluateSegment. Every change to keys_ must be followed by KeysChanged, which refreshes the
 * identity flag.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

bool IsLooping(CurveWrapMode mode) {
    return mode == CurveWrapMode::Loop || mode == CurveWrapMode::PingPong;
}

bool KeyTimeLess(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

// Both inner tangents equal the slope, which makes the cubic a straight line: from (0, 0) to (2,
// 6) the slope is 3. Equal times would divide by zero, so they give a single key.
AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, 0.0f}});
    }
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0.0f, slope}, Keyframe{timeEnd, valueEnd, slope, 0.0f}});
}

// Zero tangents at both ends make the curve start and stop flat.
AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, 0.0f}});
    }
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0.0f, 0.0f}, Keyframe{timeEnd, valueEnd, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe{timeStart, value, 0.0f, 0.0f}});
    }
    return AnimationCurve({Keyframe{timeStart, value, 0.0f, 0.0f}, Keyframe{timeEnd, value, 0.0f, 0.0f}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // A key at no finite time has no place in the order (and would break the sort). Loaders refuse
    // such keys before they get here; this keeps the curve sound whatever a caller passes.
    std::erase_if(keys, [](const Keyframe& key) { return !std::isfinite(key.time); });
    keys_ = std::move(keys);
    // Stable, so keys that share a time keep the order they were given in.
    std::stable_sort(keys_.begin(), keys_.end(), KeyTimeLess);
    KeysChanged();
}

// Sets identity_ when the curve runs straight from (0, 0) to (1, 1). The comparison is exact, and
// wrap modes are not looked at.
void AnimationCurve::KeysChanged() {
    constexpr Keyframe start{0.0f, 0.0f, 1.0f, 1.0f};
    constexpr Keyframe end{1.0f, 1.0f, 1.0f, 1.0f};
    // Only the outgoing tangent of the first key and the incoming one of the last shape 0..1.
    identity_ = keys_.size() == 2 && keys_[0].time == start.time && keys_[0].value == start.value &&
                keys_[0].outTangent == start.outTangent && keys_[1].time == end.time &&
                keys_[1].value == end.value && keys_[1].inTangent == end.inTangent;
}

// Needs at least one key. Times inside the range, both ends included, are left unchanged. With
// keys from 1 to 3, time 4.5 loops to 1 + 1.5 = 2.5 and ping-pongs to 1 + 0.5 = 1.5.
float AnimationCurve::WrapTime(float time) const {
    float start = keys_.front().time;
    float end = keys_.back().time;
    float span = end - start;
    CurveWrapMode mode = time < start ? preWrapMode : time > end ? postWrapMode : CurveWrapMode::Clamp;
    if (!IsLooping(mode) || span <= 0.0f) {
        return std::clamp(time, start, end);
    }
    if (mode == CurveWrapMode::Loop) {
        return start + Mathf::Repeat(time - start, span);
    }
    return start + Mathf::PingPong(time - start, span);
}

float AnimationCurve::EvaluateSegment(const Keyframe& left, const Keyframe& right, float time) const {
    float span = right.time - left.time;
    if (span <= 0.0f) {
        return left.value;
    }
    // An infinite tangent on either side makes a step: the left value holds until the right key's
    // time is reached.
    if (std::isinf(left.outTangent) || std::isinf(right.inTangent)) {
        return time < right.time ? left.value : right.value;
    }
    float t = (time - left.time) / span;
    float t2 = t * t;
    float t3 = t2 * t;
    // Tangents are slopes per unit of time, but t runs from 0 to 1, so they are scaled by the
    // span. Values 0 and 10 with flat tangents give 5 at t = 0.5, where h01 is 0.5.
    float m0 = left.outTangent * span;
    float m1 = right.inTangent * span;
    float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    float h10 = t3 - 2.0f * t2 + t;
    float h01 = -2.0f * t3 + 3.0f * t2;
    float h11 = t3 - t2;
    return h00 * left.value + h10 * m0 + h01 * right.value + h11 * m1;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    // NaN compares false with everything and would slip through the wrapping and the search, so it
    // is answered here.
    if (keys_.size() == 1 || std::isnan(time)) {
        return keys_.front().value;
    }
    time = WrapTime(time);
    // First key strictly after time; the segment is the one ending there.
    auto after = std::upper_bound(keys_.begin(), keys_.end(), time,
                                  [](float t, const Keyframe& key) { return t < key.time; });
    // Happens when the wrapped time equals the last key's time, as no key lies after it.
    if (after == keys_.end()) {
        return keys_.back().value;
    }
    if (after == keys_.begin()) {
        return keys_.front().value;
    }
    return EvaluateSegment(*(after - 1), *after, time);
}

// Compares times exactly and returns the first match, or -1.
int AnimationCurve::FindKeyAtTime(float time) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].time == time) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns the new key's index, or -1 with the curve unchanged if the time is not finite or already
// taken.
int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time) || FindKeyAtTime(key.time) >= 0) {
        return -1;
    }
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key, KeyTimeLess);
    int index = static_cast<int>(at - keys_.begin());
    keys_.insert(at, key);
    KeysChanged();
    return index;
}

int AnimationCurve::AddKey(float time, float value) {
    int index = AddKey(Keyframe{time, value, 0.0f, 0.0f});
    if (index >= 0) {
        // Weight 0 discards the placeholder tangents in favour of the neighbours' slope. Adding
        // (1, 3) between (0, 0) and (2, 4) gives both tangents 4 / 2 = 2.
        SmoothTangents(index, 0.0f);
    }
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length() || !std::isfinite(key.time)) {
        return -1;
    }
    Keyframe moved = key;
    int clash = FindKeyAtTime(key.time);
    if (clash >= 0 && clash != index) {
        // If another key already has the target time, the key keeps its old time but still takes
        // the new value and tangents.
        moved.time = keys_[static_cast<size_t>(index)].time;
    }
    // Erased before the search, so the returned index already accounts for the gap: with times 0,
    // 1, 2, moving key 0 to 1.5 gives index 1.
    keys_.erase(keys_.begin() + index);
    auto at = std::upper_bound(keys_.begin(), keys_.end(), moved, KeyTimeLess);
    int newIndex = static_cast<int>(at - keys_.begin());
    keys_.insert(at, moved);
    KeysChanged();
    return newIndex;
}

bool AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) {
        return false;
    }
    keys_.erase(keys_.begin() + index);
    KeysChanged();
    return true;
}

// Slope of the line between the keys on either side. At an end, the clamped index makes the key
// its own neighbour, so the slope is one-sided. A lone key or a zero time gap gives 0.
float AnimationCurve::NeighbourSlope(int index) const {
    int last = length() - 1;
    if (last <= 0) {
        return 0.0f;
    }
    const Keyframe& before = keys_[static_cast<size_t>(std::max(index - 1, 0))];
    const Keyframe& after = keys_[static_cast<size_t>(std::min(index + 1, last))];
    float dt = after.time - before.time;
    return dt > 0.0f ? (after.value - before.value) / dt : 0.0f;
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    if (index < 0 || index >= length()) {
        return;
    }
    weight = Mathf::Clamp01(weight);
    // Full weight keeps the existing tangents, so infinite ones survive too.
    if (weight >= 1.0f) {
        return;
    }
    float slope = NeighbourSlope(index);
    Keyframe& key = keys_[static_cast<size_t>(index)];
    // Blending with a step (infinite) tangent has no meaning; the smooth slope replaces it.
    auto blend = [&](float tangent) {
        // With slope 2, tangent 4 and weight 0.25, the result is 2 + 2 × 0.25 = 2.5.
        return std::isfinite(tangent) ? slope + (tangent - slope) * weight : slope;
    };
    key.inTangent = blend(key.inTangent);
    key.outTangent = blend(key.outTangent);
    KeysChanged();
}

}  // namespace engine
