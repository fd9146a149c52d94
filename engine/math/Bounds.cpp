/*
 * Keeps an axis-aligned box as centre and extents, and grows it or tests it against points, boxes
 * and rays. Queries first rebuild the low and high corners through min() and max(), and
 * Encapsulate passes new corners to SetMinMax. The tests rely on extents that are not negative:
 * once the low corner passes the high one, no point counts as inside.
 */
#include "engine/math/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Bounds::SetMinMax(glm::vec3 min, glm::vec3 max) {
    // The centre is derived from the extents, so they come first: min 2 and max 6 give extents 2,
    // then centre 4.
    extents_ = (max - min) * 0.5f;
    center_ = min + extents_;
}

void Bounds::Encapsulate(glm::vec3 point) {
    // A default box is a point at the origin, so growing one keeps the origin inside.
    SetMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    Encapsulate(other.center_ - other.extents_);
    Encapsulate(other.center_ + other.extents_);
}

void Bounds::Expand(float amount) {
    extents_ += glm::vec3(amount * 0.5f);
}

void Bounds::Expand(glm::vec3 amount) {
    extents_ += amount * 0.5f;
}

bool Bounds::Contains(glm::vec3 point) const {
    glm::vec3 lo = min();
    glm::vec3 hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    glm::vec3 lo = min();
    glm::vec3 hi = max();
    glm::vec3 otherLo = other.min();
    glm::vec3 otherHi = other.max();
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
           lo.z <= otherHi.z && hi.z >= otherLo.z;
}

glm::vec3 Bounds::ClosestPoint(glm::vec3 point) const {
    return glm::clamp(point, min(), max());
}

float Bounds::SqrDistance(glm::vec3 point) const {
    glm::vec3 d = point - ClosestPoint(point);
    return glm::dot(d, d);
}

bool Bounds::IntersectRay(const Ray& ray) const {
    float distance = 0.0f;
    return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    glm::vec3 lo = min();
    glm::vec3 hi = max();
    glm::vec3 origin = ray.origin();
    glm::vec3 direction = ray.direction();
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // Dividing by zero here would give NaN for an origin lying exactly on a face.
        if (direction[axis] == 0.0f) {
            // Parallel to this slab: it either always or never lies between the faces.
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) {
                distance = 0.0f;
                return false;
            }
            continue;
        }
        float t1 = (lo[axis] - origin[axis]) / direction[axis];
        float t2 = (hi[axis] - origin[axis]) / direction[axis];
        // A negative direction meets the high face first; the swap keeps t1 as the entry.
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
    }
    // The latest entry must not come after the earliest exit, and a negative exit puts the whole
    // box behind the origin.
    if (tNear > tFar || tFar < 0.0f) {
        distance = 0.0f;
        return false;
    }
    distance = std::max(tNear, 0.0f);
    return true;
}

}  // namespace engine
