/*
 * Sets the default timing of a curve motion and describes the record's fields under their saved
 * names.
 */
#include "cinematics/curves/CurveConfig.h"

#include "cinematics/curves/Curve.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"

// With this line, a quarter of the time gives a quarter of the curve parameter.
CurveConfig::CurveConfig() : animCurve(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

// The base is void because this is a plain record, not a component.
TV_REFLECT(CurveConfig, "CurveConfig", void) {
    type.Field("curve", &CurveConfig::curve)
        .Field("animCurve", &CurveConfig::animCurve)
        .Field("time", &CurveConfig::time)
        .Field("lookAtTarget", &CurveConfig::lookAtTarget)
        .Field("lookAtDirection", &CurveConfig::lookAtDirection)
        .Field("softLook", &CurveConfig::softLook)
        .Field("lookStrength", &CurveConfig::lookStrength);
}
