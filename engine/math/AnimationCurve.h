#pragma once

#include <cstddef>
#include <vector>

// Keyframed curves of one float over time: cubic Hermite between keys, a wrap mode before the
// first and after the last key.
namespace engine {

// Tangents are slopes (value per unit time). An infinite tangent on either side of a segment
// makes the segment a step: it holds the left key's value until the right key's time.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    bool operator==(const Keyframe&) const = default;
};

// Numbered as content stores them. Default, Once and ClampForever all hold the end value.
enum class CurveWrapMode { Default = 0, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line; a single key when the times are equal.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends (slow in, slow out); a single key when the times are equal.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 for an empty curve; the key's value for a single key.
    float Evaluate(float time) const;

    // Adds a key with tangents that follow its neighbours (see SmoothTangents). Returns its index,
    // or -1 when a key already sits at that time or the time is not finite (the curve is unchanged).
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    // Replaces the key at index and keeps the keys sorted; returns the key's new index. When
    // another key already sits at key.time the old time is kept. -1 for a bad index.
    int MoveKey(int index, const Keyframe& key);
    // False for a bad index.
    bool RemoveKey(int index);
    // Sets both tangents of the key at index to the slope through its neighbours (one-sided at
    // the ends, 0 for a lone key), blended with the key's current tangents by weight:
    // weight 0 gives the smooth slope, 1 leaves the tangents as they are. Weight is clamped to 0..1.
    void SmoothTangents(int index, float weight);

    // The straight line from (0, 0) to (1, 1): Evaluate(t) == t on 0..1. Kept up to date by every
    // change, so a caller that samples many curves per frame can skip the identity ones without
    // reading their keys.
    bool IsIdentity() const { return identity_; }

    int length() const { return static_cast<int>(keys_.size()); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    // Replaces all keys; they are sorted by time (stable for equal times). Keys whose time is not
    // a finite number are left out.
    void SetKeys(std::vector<Keyframe> keys);
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }

    CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

  private:
    float WrapTime(float time) const;
    float EvaluateSegment(const Keyframe& left, const Keyframe& right, float time) const;
    float NeighbourSlope(int index) const;
    int FindKeyAtTime(float time) const;
    void KeysChanged();

    std::vector<Keyframe> keys_;
    bool identity_ = false;
};

}  // namespace engine
