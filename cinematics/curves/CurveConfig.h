#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/scene/Node.h"
#include "engine/scene/WeakRef.h"

class Curve;

// One motion along a curve, as the cutscene follower plays it: the path, how elapsed time maps to
// the curve parameter, how long it takes and where the mover looks meanwhile.
class CurveConfig {
  public:
    CurveConfig();

    engine::WeakRef<Curve> curve;
    // Maps the elapsed fraction of `time` to the curve parameter; a straight line by default.
    engine::AnimationCurve animCurve;
    // Seconds.
    float time = 1.0f;
    // When set, the mover keeps facing this node.
    engine::WeakRef<engine::Node> lookAtTarget;
    // With no lookAtTarget: face along the curve.
    bool lookAtDirection = false;
    // Turn gradually (at lookStrength) instead of at once.
    bool softLook = false;
    float lookStrength = 2.0f;
};
