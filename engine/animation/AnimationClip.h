#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Glm.h"

namespace engine {

class Transform;

// A call the animation makes into the node's components when its time passes `time`.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

enum class TransformProperty : std::uint8_t { LocalPosition = 0, LocalRotation = 1, LocalScale = 2 };
enum class CurveInterpolation : std::uint8_t { Step = 0, Linear = 1, CubicSpline = 2 };

// Keyframes of one transform property of one node, named by its path below the animated node
// ("" the node itself, "Hips/Spine" a grandchild). Rotations are quaternions (x, y, z, w),
// blended spherically along the shorter arc; positions and scales use xyz. A cubic curve keeps three values
// per key: the in-tangent, the value and the out-tangent (tangents per second, Hermite form).
struct TransformCurve {
    std::string path;
    TransformProperty property = TransformProperty::LocalPosition;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    // Non-decreasing seconds.
    std::vector<float> times;
    std::vector<glm::vec4> values;

    int components() const { return property == TransformProperty::LocalRotation ? 4 : 3; }
    int valuesPerKey() const { return interpolation == CurveInterpolation::CubicSpline ? 3 : 1; }
    // The value at `time`, held at the first and last keys outside their range.
    glm::vec4 Evaluate(float time) const;
};

// An animation asset: its name, length, events and transform curves.
class AnimationClip final : public Asset {
  public:
    explicit AnimationClip(std::string name, float length = 0.0f, float frameRate = 60.0f);

    // Seconds.
    float length() const { return length_; }
    void SetLength(float seconds) { length_ = seconds; }
    float frameRate() const { return frameRate_; }
    void SetFrameRate(float frameRate) { frameRate_ = frameRate; }
    bool isLooping() const { return isLooping_; }
    void SetLooping(bool looping) { isLooping_ = looping; }

    // Kept in time order.
    const std::vector<AnimationEvent>& events() const { return events_; }
    void AddEvent(AnimationEvent event);

    const std::vector<TransformCurve>& curves() const { return curves_; }
    void AddCurve(TransformCurve curve) { curves_.push_back(std::move(curve)); }

    // Poses the nodes below `root` as the clip stands at `time` (wrapped when looping,
    // clamped otherwise). Curves whose path names no node are skipped.
    void SampleAnimation(Transform& root, float time) const { SampleAnimation(root, time, isLooping_); }
    // weight below 1 moves each pose only that far from where it stands (rotations by the
    // shorter arc): sampling a second clip over a first blends the two.
    void SampleAnimation(Transform& root, float time, bool loop, float weight = 1.0f) const;

    // Times finite and in order, values finite and as many as the keys need, events in range.
    // False with the first problem.
    bool Validate(std::string& error) const;

  private:
    float length_;
    float frameRate_;
    bool isLooping_ = false;
    std::vector<AnimationEvent> events_;
    std::vector<TransformCurve> curves_;
};

}  // namespace engine
