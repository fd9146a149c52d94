#include "cinematics/curves/CurvesTypes.h"

#include "cinematics/curves/Curve.h"
#include "cinematics/curves/CurveConfig.h"
#include "cinematics/curves/CurvePoint.h"
#include "engine/reflect/Reflect.h"

// Each class is described beside it; this is the list.
TV_REFLECT_DECLARE(Curve);
TV_REFLECT_DECLARE(CurvePoint);
TV_REFLECT_DECLARE(CurveConfig);

void RegisterCurvesTypes(engine::TypeRegistry& registry) {
    registry.Register<Curve>();
    registry.Register<CurvePoint>();
    registry.Register<CurveConfig>();
}
