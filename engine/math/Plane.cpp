/*
 * Keeps a plane as a unit normal and an offset, and answers side, distance and ray queries from
 * the signed distance Dot(normal, p) + distance. The setters normalise first, because the queries
 * use the normal without dividing by its length.
 */
#include "engine/math/Plane.h"

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace engine {

Plane::Plane(glm::vec3 inNormal, glm::vec3 inPoint) {
    SetNormalAndPosition(inNormal, inPoint);
}

Plane::Plane(glm::vec3 inNormal, float distance) : normal_(Normalize(inNormal)), distance_(distance) {}

Plane::Plane(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    Set3Points(a, b, c);
}

// The offset is kept, so the plane turns about the origin and generally no longer passes through
// its former points.
void Plane::SetNormal(glm::vec3 value) {
    normal_ = Normalize(value);
}

void Plane::SetNormalAndPosition(glm::vec3 inNormal, glm::vec3 inPoint) {
    normal_ = Normalize(inNormal);
    // For normal (0,1,0) and point (0,3,0) the offset is -3, so a point at y = 5 measures 2.
    distance_ = -glm::dot(normal_, inPoint);
}

void Plane::Set3Points(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // Collinear points give a zero cross product and therefore a zero normal, after which each
    // distance is 0.
    normal_ = Normalize(glm::cross(b - a, c - a));
    distance_ = -glm::dot(normal_, a);
}

float Plane::GetDistanceToPoint(glm::vec3 point) const {
    return glm::dot(normal_, point) + distance_;
}

bool Plane::GetSide(glm::vec3 point) const {
    return GetDistanceToPoint(point) > 0.0f;
}

bool Plane::SameSide(glm::vec3 a, glm::vec3 b) const {
    float da = GetDistanceToPoint(a);
    float db = GetDistanceToPoint(b);
    // A point exactly on the plane counts with the negative side, as in GetSide.
    return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

glm::vec3 Plane::ClosestPointOnPlane(glm::vec3 point) const {
    return point - normal_ * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = glm::dot(ray.direction(), normal_);
    float toPlane = -glm::dot(ray.origin(), normal_) - distance_;
    if (Mathf::Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    // From y = 5 straight down onto the plane y = 0, both toPlane is -5 and along is -1, giving 5.
    enter = toPlane / along;
    return enter > 0.0f;
}

}  // namespace engine
