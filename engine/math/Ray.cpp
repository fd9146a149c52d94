/*
 * Passes directions through Normalize on construction and on change, so GetPoint's parameter
 * measures distance.
 */
#include "engine/math/Ray.h"

#include "engine/math/Vector.h"

namespace engine {

Ray::Ray(glm::vec3 origin, glm::vec3 direction) : origin_(origin), direction_(Normalize(direction)) {}

void Ray::SetDirection(glm::vec3 value) {
    direction_ = Normalize(value);
}

}  // namespace engine
