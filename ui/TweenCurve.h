#pragma once

#include "engine/scene/WeakRef.h"
#include "ui/UITweener.h"

class Curve;
namespace engine {
class Transform;
}

// Moves its node along a Curve as the factor runs from 0 to 1, facing a target or the direction of
// travel on the way. At the end of the path (parameter 1) the node keeps its last heading.
class TweenCurve : public UITweener {
    ENGINE_COMPONENT(TweenCurve)

  public:
    engine::WeakRef<Curve> curve;
    // When set, the node turns to face it.
    engine::WeakRef<engine::Transform> lookAtTarget;
    // Without a target: face along the curve.
    bool lookAtDirection = false;
    // Turn gradually, at `lookStrength` per second of scaled time, instead of at once.
    bool softLook = false;
    float lookStrength = 2.0f;
    // The local roll (Euler z, degrees) the node is held at; not configurable.
    float roll = 0.0f;
    // The curve parameter last placed at, kept in 0..1.
    float position = 0.0f;
    float _value = 0.0f;

    float value() const { return _value; }
    void SetValue(float value);
    // Places the node at parameter t without touching `value`.
    void UpdateCurve(float t);

    void OnUpdate(float factor, bool isFinished) override;

  private:
    void UpdatePosition();
    void UpdateLook();
};
