#include "cinematics/curves/CurvesTypes.h"

#include "cinematics/curves/Curve.h"
#include "cinematics/curves/CurveConfig.h"
#include "cinematics/curves/CurvePoint.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"

// The padded point list is derived state: it is rebuilt before the curve's first frame, so content
// saves only the children.
TV_REFLECT(Curve, "Curve", engine::Behaviour) {
    // Scripts see a curve only as a type to pass on, so its fields are for templates alone.
    using engine::FieldFlags;
    type.Field("refreshPoints", &Curve::refreshPoints, FieldFlags::ScriptHidden)
        .Field("points", &Curve::points, FieldFlags::Transient | FieldFlags::ScriptHidden)
        .Field("pointsLength", &Curve::pointsLength, FieldFlags::Transient | FieldFlags::ScriptHidden);
}

TV_REFLECT(CurvePoint, "CurvePoint", engine::Behaviour) {}

TV_REFLECT(CurveConfig, "CurveConfig", void) {
    type.Field("curve", &CurveConfig::curve)
        .Field("animCurve", &CurveConfig::animCurve)
        .Field("time", &CurveConfig::time)
        .Field("lookAtTarget", &CurveConfig::lookAtTarget)
        .Field("lookAtDirection", &CurveConfig::lookAtDirection)
        .Field("softLook", &CurveConfig::softLook)
        .Field("lookStrength", &CurveConfig::lookStrength);
}

void RegisterCurvesTypes(engine::TypeRegistry& registry) {
    registry.Register<Curve>();
    registry.Register<CurvePoint>();
    registry.Register<CurveConfig>();
}
