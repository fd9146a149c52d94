#pragma once

#include "engine/math/Glm.h"
#include "engine/math/Ray.h"

namespace engine {

// An axis-aligned box stored as centre and extents (half the size). Containment and intersection
// include the faces: a point on the surface is inside, boxes that touch intersect.
class Bounds {
  public:
    Bounds() = default;
    Bounds(glm::vec3 center, glm::vec3 size) : center_(center), extents_(size * 0.5f) {}

    glm::vec3 center() const { return center_; }
    glm::vec3 extents() const { return extents_; }
    glm::vec3 size() const { return extents_ * 2.0f; }
    glm::vec3 min() const { return center_ - extents_; }
    glm::vec3 max() const { return center_ + extents_; }
    void SetCenter(glm::vec3 value) { center_ = value; }
    void SetExtents(glm::vec3 value) { extents_ = value; }
    void SetSize(glm::vec3 value) { extents_ = value * 0.5f; }
    void SetMinMax(glm::vec3 min, glm::vec3 max);

    // Grows the box (never shrinks it) to include point or other.
    void Encapsulate(glm::vec3 point);
    void Encapsulate(const Bounds& other);
    // Grows the size by amount on every axis (extents by half of it).
    void Expand(float amount);
    void Expand(glm::vec3 amount);

    bool Contains(glm::vec3 point) const;
    bool Intersects(const Bounds& other) const;
    // The point itself when inside, otherwise the nearest point on the surface.
    glm::vec3 ClosestPoint(glm::vec3 point) const;
    // Squared distance to the box, 0 inside.
    float SqrDistance(glm::vec3 point) const;
    // Slab test. On a hit distance is the distance along the ray to where it enters the box, or 0
    // when the origin is inside.
    bool IntersectRay(const Ray& ray) const;
    bool IntersectRay(const Ray& ray, float& distance) const;

    bool operator==(const Bounds&) const = default;

  private:
    glm::vec3 center_{0.0f};
    glm::vec3 extents_{0.0f};
};

}  // namespace engine
