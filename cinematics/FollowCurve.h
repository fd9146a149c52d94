#pragma once

#include <vector>

#include "cinematics/curves/CurveConfig.h"
#include "engine/math/AnimationCurve.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

class Curve;

// Moves its node along one of its authored motions when a cutscene's PlayCurve action drives it:
// Play loads a motion, each UpdateCurve places the node on the path for the elapsed time and turns
// it towards where it should look. It does nothing on its own between those calls.
class FollowCurve : public engine::Behaviour {
    ENGINE_COMPONENT(FollowCurve)

  public:
    FollowCurve();

    // The motions this node can play; starts as one empty entry.
    std::vector<CurveConfig> curveConfigs;

    // The loaded motion, copied from a config by Play.
    engine::WeakRef<Curve> curve;
    engine::WeakRef<engine::Node> lookAtTarget;
    float time = 1.0f;
    bool lookAtDirection = false;
    engine::AnimationCurve animCurve;
    bool softLook = false;
    float lookStrength = 2.0f;
    // The current curve parameter.
    float position = 0.0f;

    // Loads curveConfigs[index] (0-based); out of range is a warning and changes nothing. The node
    // stays where it is until the first UpdateCurve. False when nothing was loaded.
    bool Play(int index);
    // Places the node for t seconds into the motion and turns it. A motion of no length puts the
    // node at the end of its path.
    void UpdateCurve(float t);
    void UpdatePosition();
    void UpdateLook();
};
