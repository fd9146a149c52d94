/*
 * Screens numbers meant for spring-bone components and logs a warning whenever one is replaced or
 * refused. The CheckedFinite pair and CheckedRadius return the value to use, while UsableScale
 * only answers yes or no and leaves the caller to drop the scale.
 */
#include "character/SpringFields.h"

#include "engine/core/Log.h"
#include "engine/scene/Component.h"

namespace character_detail {

namespace {

std::string Owner(const engine::Component& owner) {
    return engine::Concat(owner.TypeName(), " on '", owner.name(), "'");
}

}  // namespace

// The fallback is returned unchecked, so the caller has to pass a finite one.
float CheckedFinite(const engine::Component& owner, std::string_view field, float value, float fallback) {
    if (std::isfinite(value)) {
        return value;
    }
    engine::Log::Warning(engine::Concat(Owner(owner), ": ", field, " ", value, " is not a finite number; ",
                                        fallback, " is used"));
    return fallback;
}

// One bad component replaces the whole vector: (1, NaN, 2) gives the complete fallback, not a mix.
glm::vec3 CheckedFinite(const engine::Component& owner, std::string_view field, const glm::vec3& value,
                        const glm::vec3& fallback) {
    if (AllFinite(value)) {
        return value;
    }
    engine::Log::Warning(engine::Concat(Owner(owner), ": ", field, " (", value.x, ", ", value.y, ", ",
                                        value.z, ") is not finite; (", fallback.x, ", ", fallback.y, ", ",
                                        fallback.z, ") is used"));
    return fallback;
}

float CheckedRadius(const engine::Component& owner, float value, float fallback) {
    // Goes before the sign test because NaN >= 0 is false, which would report NaN as negative. The
    // fallback takes the sign test too.
    const float radius = CheckedFinite(owner, "radius", value, fallback);
    if (radius >= 0.0f) {
        return radius;
    }
    engine::Log::Warning(engine::Concat(Owner(owner), ": radius ", radius, " is negative; 0 is used"));
    return 0.0f;
}

bool UsableScale(const engine::Component& owner, float scale) {
    // Infinity would pass the sign test alone, hence both conditions; 0 is accepted.
    if (std::isfinite(scale) && scale >= 0.0f) {
        return true;
    }
    engine::Log::Warning(engine::Concat(Owner(owner), ": SetScale(", scale,
                                        ") refused: a scale is a finite number, not negative"));
    return false;
}

}  // namespace character_detail
