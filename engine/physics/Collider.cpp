/*
 * Turns collider settings and the node's world matrix into world-space shapes for physics. Each
 * WorldShape call works out its placement afresh through PlacementOf, so no shape is stored here.
 * Boxes keep a separate scale per axis, while spheres and capsules reduce uneven scale to one
 * radius. Enabling a collider adds it to Physics and disabling removes it; the reflection blocks
 * expose the settings as named properties.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// The node's world placement in one read of its cached matrix: the point `center` maps to, and
// each local axis as a unit direction with the scale along it.
struct Placement {
    glm::vec3 center;
    glm::vec3 axes[3];
    glm::vec3 scale;
};

Placement PlacementOf(const Transform& transform, const glm::vec3& localCenter) {
    const glm::mat4& m = transform.localToWorldMatrix();
    Placement placement;
    placement.center = glm::vec3(m * glm::vec4(localCenter, 1.0f));
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 column(m[i]);
        const float length = glm::length(column);
        // A length is never negative, so mirroring shows in the axis instead: column (0,-2,0)
        // gives scale 2 and axis (0,-1,0). A zero column has no direction and takes unit axis i,
        // avoiding a division by zero.
        placement.scale[i] = length;
        placement.axes[i] = length > 0.0f ? column / length : glm::vec3(i == 0, i == 1, i == 2);
    }
    return placement;
}

}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
    return node()->GetComponentInParent<Rigidbody>(true);
}

void Collider::OnEnable() {
    Physics::Add(*this);
}

void Collider::OnDisable() {
    Physics::Remove(*this);
}

physics::WorldShape BoxCollider::WorldShape() const {
    const Placement p = PlacementOf(*transform(), center());
    physics::WorldShape shape;
    shape.kind = physics::ShapeKind::Box;
    shape.center = p.center;
    for (int i = 0; i < 3; ++i) {
        shape.axes[i] = p.axes[i];
    }
    // The abs drops the sign of size: -2 at scale 3 gives a half extent of 3.
    shape.halfExtents = glm::abs(size_ * p.scale) * 0.5f;
    return shape;
}

physics::WorldShape SphereCollider::WorldShape() const {
    const Placement p = PlacementOf(*transform(), center());
    // The largest scale wins: radius 0.5 under scale (1,2,3) becomes 1.5.
    return physics::WorldShape::Sphere(p.center, radius_ * std::max({p.scale.x, p.scale.y, p.scale.z}));
}

void CapsuleCollider::SetDirection(int direction) {
    // WorldShape indexes the axes and scale with this value, so a bad one is rejected before it is
    // stored.
    if (direction < 0 || direction > 2) {
        throw std::invalid_argument("CapsuleCollider.direction must be 0 (x), 1 (y) or 2 (z), not " +
                                    std::to_string(direction));
    }
    direction_ = direction;
}

physics::WorldShape CapsuleCollider::WorldShape() const {
    const Placement p = PlacementOf(*transform(), center());
    const int along = direction_;
    // The two axes across the capsule: for along = 1 they are 2 and 0.
    const float radiusScale = std::max(p.scale[(along + 1) % 3], p.scale[(along + 2) % 3]);
    const float radius = std::fabs(radius_) * radiusScale;
    // Height includes both caps: at scale 1, height 2 and radius 0.5 leave 1 - 0.5 = 0.5 each way.
    // A height below the diameter clamps to 0, and both ends meet at the center.
    const float halfSegment = std::max(0.0f, std::fabs(height_) * p.scale[along] * 0.5f - radius);
    const glm::vec3 offset = p.axes[along] * halfSegment;
    return physics::WorldShape::Capsule(p.center - offset, p.center + offset, radius);
}

}  // namespace engine

TV_REFLECT(engine::Collider, "Collider", engine::Behaviour) {
    using engine::Collider;
    type.Abstract()
        .Property("center", &Collider::center, &Collider::SetCenter)
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
}

TV_REFLECT(engine::BoxCollider, "BoxCollider", engine::Collider) {
    using engine::BoxCollider;
    type.Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

TV_REFLECT(engine::SphereCollider, "SphereCollider", engine::Collider) {
    using engine::SphereCollider;
    type.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

TV_REFLECT(engine::CapsuleCollider, "CapsuleCollider", engine::Collider) {
    using engine::CapsuleCollider;
    // Direction is set through SetDirection, so its range check applies to reflected writes too.
    type.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}
