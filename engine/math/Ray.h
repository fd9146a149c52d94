#pragma once

#include "engine/math/Glm.h"

namespace engine {

// A half-line from origin along a unit direction. The direction is normalised when set; a zero
// direction stays zero (every point of the ray is then its origin).
class Ray {
  public:
    Ray() = default;
    Ray(glm::vec3 origin, glm::vec3 direction);

    glm::vec3 origin() const { return origin_; }
    glm::vec3 direction() const { return direction_; }
    void SetOrigin(glm::vec3 value) { origin_ = value; }
    void SetDirection(glm::vec3 value);

    glm::vec3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

  private:
    glm::vec3 origin_{0.0f};
    glm::vec3 direction_{0.0f, 0.0f, 1.0f};
};

}  // namespace engine
