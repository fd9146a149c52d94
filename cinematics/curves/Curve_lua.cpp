#include "cinematics/curves/Curve.h"
#include "cinematics/curves/CurvePoint.h"
#include "luabind/engine/EngineBinding.h"

// Scripts see curves only as types: a tween's `curve` field hands them one to pass on, and they
// may add the components to nodes. None of their operations is theirs to call.
void RegisterCurve(luabind::Registry& registry) {
    luabind::ComponentClass<Curve>(registry, "Curve")
        .Base<engine::Behaviour>()
        .Doc("A smooth curve through the CurvePoint nodes under it; scripts pass it on (a tween's curve).");
    luabind::ComponentClass<CurvePoint>(registry, "CurvePoint")
        .Base<engine::Behaviour>()
        .Doc("A point of a Curve, one per child node.");
}
