#pragma once

#include "engine/math/Glm.h"

// Collision shapes in world space and the exact overlap tests between them. Plain data and pure
// functions, so the physics step and a flat-array loop run the very same tests.
namespace engine::physics {

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    bool Overlaps(const Aabb& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }
};

enum class ShapeKind : unsigned char { Box, Sphere, Capsule };

// One collider's volume in world space. A box is oriented (its axes are unit vectors); a sphere
// is a centre and a radius; a capsule is the segment a..b swept by a radius.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    glm::vec3 center{0.0f};                              // box and sphere
    glm::vec3 axes[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box
    glm::vec3 halfExtents{0.0f};                         // box
    glm::vec3 a{0.0f}, b{0.0f};                          // capsule segment
    float radius = 0.0f;                                 // sphere and capsule

    static WorldShape Box(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfExtents);
    static WorldShape Sphere(const glm::vec3& center, float radius);
    static WorldShape Capsule(const glm::vec3& a, const glm::vec3& b, float radius);

    Aabb Bounds() const;
};

// Whether the two volumes share a point (touching counts).
bool Overlap(const WorldShape& first, const WorldShape& second);

// The squared distance between segments p1..q1 and p2..q2.
float SegmentSegmentDistanceSquared(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                                    const glm::vec3& q2);

}  // namespace engine::physics
