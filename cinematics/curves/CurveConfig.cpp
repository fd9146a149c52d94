#include "cinematics/curves/CurveConfig.h"

#include "cinematics/curves/Curve.h"

CurveConfig::CurveConfig() : animCurve(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}
