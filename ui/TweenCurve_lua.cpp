/*
 * Binds TweenCurve for Lua scripts on top of UITweener, with its documented fields and one method,
 * which lets a script place the node without running the tween.
 */
#include "cinematics/curves/Curve.h"
#include "engine/scene/Transform.h"
#include "luabind/engine/EngineBinding.h"
#include "ui/TweenCurve.h"

void RegisterTweenCurve(luabind::Registry& registry) {
    // The field names match those in the TV_REFLECT block of TweenCurve, so a rename has to be
    // made in both.
    luabind::ComponentClass<TweenCurve>(registry, "TweenCurve")
        .Base<UITweener>()
        .Doc("Moves its node along a Curve, facing a target or the way it travels.")
        .Fields()
        .FieldDoc("curve", "The path.")
        .FieldDoc("lookAtTarget", "When set, the node turns to face this transform.")
        .FieldDoc("lookAtDirection", "Without a target: face along the curve.")
        .FieldDoc("softLook", "Turn gradually instead of at once.")
        .FieldDoc("lookStrength", "Turning rate of the soft look, per second (default 2).")
        .Method("UpdateCurve", &TweenCurve::UpdateCurve)
        .Doc("t: number", "Places the node at curve parameter t (0..1) and turns it.");
}
