#include <cmath>
#include <stdexcept>

#include "engine/math/AnimationCurve.h"
#include "engine/reflect/Reflect.h"

// Animation curves as field values: templates, scenes and scripts hold them with their keys,
// tangents and wrap modes. Math stays below reflection, so the descriptions live here.

TV_REFLECT(engine::Keyframe, "Keyframe", void) {
    using K = engine::Keyframe;
    type.Property(
            "time", [](const K& key) { return key.time; },
            [](K& key, float time) {
                if (!std::isfinite(time)) {
                    throw std::invalid_argument("a key's time must be a finite number");
                }
                key.time = time;
            })
        .Field("value", &K::value)
        .Field("inTangent", &K::inTangent)
        .Field("outTangent", &K::outTangent);
}

TV_REFLECT(engine::AnimationCurve, "AnimationCurve", void) {
    using C = engine::AnimationCurve;
    using W = engine::CurveWrapMode;
    type.Enum<W>("WrapMode", {{"Default", W::Default},
                              {"Clamp", W::Clamp},
                              {"Loop", W::Loop},
                              {"PingPong", W::PingPong},
                              {"ClampForever", W::ClampForever}})
        .Property(
            "keys", [](const C& curve) { return curve.keys(); },
            [](C& curve, std::vector<engine::Keyframe> keys) { curve.SetKeys(std::move(keys)); })
        .Field("preWrapMode", &C::preWrapMode)
        .Field("postWrapMode", &C::postWrapMode);
}
