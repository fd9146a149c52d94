#pragma once

#include "engine/math/Glm.h"
#include "engine/math/Ray.h"

namespace engine {

// The plane of points p with Dot(normal, p) + distance == 0; normal is a unit vector and points
// to the plane's positive side.
class Plane {
  public:
    Plane() = default;
    // Through point, facing inNormal (normalised here).
    Plane(glm::vec3 inNormal, glm::vec3 inPoint);
    Plane(glm::vec3 inNormal, float distance);
    // Through three points; the normal is Cross(b - a, c - a) normalised, so with the left-handed
    // axes a, b, c wound clockwise seen from the front face the viewer.
    Plane(glm::vec3 a, glm::vec3 b, glm::vec3 c);

    glm::vec3 normal() const { return normal_; }
    float distance() const { return distance_; }
    void SetNormal(glm::vec3 value);
    void SetDistance(float value) { distance_ = value; }
    void SetNormalAndPosition(glm::vec3 inNormal, glm::vec3 inPoint);
    void Set3Points(glm::vec3 a, glm::vec3 b, glm::vec3 c);
    Plane Flipped() const { return Plane(-normal_, -distance_); }

    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(glm::vec3 point) const;
    bool GetSide(glm::vec3 point) const;
    bool SameSide(glm::vec3 a, glm::vec3 b) const;
    glm::vec3 ClosestPointOnPlane(glm::vec3 point) const;

    // Distance along the ray to the plane in enter. Returns true only for a hit in front of the
    // origin; a hit behind it reports a negative enter and false; a ray parallel to the plane
    // reports 0 and false.
    bool Raycast(const Ray& ray, float& enter) const;

  private:
    glm::vec3 normal_{0.0f, 1.0f, 0.0f};
    float distance_ = 0.0f;
};

}  // namespace engine
