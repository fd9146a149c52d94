#pragma once

#include "engine/math/Glm.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class Rigidbody;

// A volume that takes part in trigger contacts. Contacts are computed at the physics step of each
// fixed step (docs/physics.md): a pair of enabled colliders on active nodes touches when at least
// one is a trigger, their layers collide and their volumes overlap. Nothing is simulated:
// colliders never push each other.
class Collider : public Behaviour {
  public:
    // In the node's local space.
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center) { center_ = center; }
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }

    // The Rigidbody on this node or the nearest one above it; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The volume in world space, from the node's current placement.
    virtual physics::WorldShape WorldShape() const = 0;
    physics::Aabb bounds() const { return WorldShape().Bounds(); }

    void OnEnable() override;
    void OnDisable() override;

  private:
    glm::vec3 center_{0.0f};
    bool isTrigger_ = false;
};

// An oriented box: `size` in local units, scaled and turned with the node.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)

  public:
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& size) { size_ = size; }
    physics::WorldShape WorldShape() const override;

  private:
    glm::vec3 size_{1.0f};
};

// A sphere; the node's largest scale axis scales the radius.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)

  public:
    float radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }
    physics::WorldShape WorldShape() const override;

  private:
    float radius_ = 0.5f;
};

// A capsule along a local axis (direction 0 = x, 1 = y, 2 = z): `height` end to end, caps
// included, never less than the diameter.
class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)

  public:
    float radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }
    float height() const { return height_; }
    void SetHeight(float height) { height_ = height; }
    int direction() const { return direction_; }
    // Values outside 0..2 are refused (std::invalid_argument).
    void SetDirection(int direction);
    physics::WorldShape WorldShape() const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
