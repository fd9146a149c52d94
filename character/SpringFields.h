#pragma once

#include "engine/math/Glm.h"

#include <cmath>
#include <string_view>

namespace engine {
class Component;
}

namespace character_detail {

// What a spring-bone field may hold. The step keeps each tip on a sphere round its bone, so any
// finite force, drag or threshold keeps the skeleton finite; a value that is not a number, or
// infinite, would make every tip below it NaN. Each check gives the value to use and warns,
// naming the component's type, node, field and value, when that is not the value given.

inline bool AllFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A finite value, else the fallback.
float CheckedFinite(const engine::Component& owner, std::string_view field, float value, float fallback);
glm::vec3 CheckedFinite(const engine::Component& owner, std::string_view field, const glm::vec3& value,
                        const glm::vec3& fallback);
// A sphere's radius: a finite value, else the fallback; 0 for a negative one.
float CheckedRadius(const engine::Component& owner, float value, float fallback);
// Whether a scale for the radii may be used (finite and not negative); warns when not.
bool UsableScale(const engine::Component& owner, float scale);

}  // namespace character_detail
