#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/Component.h"
#include "engine/scene/SlotList.h"

#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

namespace detail {
// A transform keeps its place among its parent's children (or its scene's roots).
struct ChildSlot {
    static int& Of(Transform* transform);
};
struct RootSlot;
}  // namespace detail

// Position, rotation and scale of a node, and its place in the tree. World space is left-handed:
// x right, y up, z forward; a node's forward is its +z. Euler angles are degrees applied z, x, y
// (roll, pitch, yaw) and reported in 0..360.
//
// The world matrix is cached; changing a transform marks it and its descendants stale, and the
// next read recomputes only what is stale.
class Transform : public Component {
    ENGINE_COMPONENT(Transform)

    Transform();
    ~Transform() override;

    Transform* parent() const { return parent_; }
    // Keeps the world placement by default; otherwise keeps the local values. Refused (error in the
    // log) when the new parent is this transform or one of its descendants, or is being destroyed.
    // Null makes the node a root of its current scene. A parent in another scene moves the node (and
    // its subtree) to that scene, which may run enable or disable hooks.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // Zero-based; null when out of range.
    Transform* GetChild(int index) const;
    // Descendant by a relative path of child names, "a/b/c"; inactive children included.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    void DetachChildren();

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& position);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& rotation);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& scale);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& rotation);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // World scale ignoring skew from rotated, non-uniformly scaled parents.
    glm::vec3 lossyScale() const;

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    // Rotation only.
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    // Rotation and scale.
    glm::vec3 TransformVector(const glm::vec3& vector) const;
    glm::vec3 InverseTransformVector(const glm::vec3& vector) const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void SetForward(const glm::vec3& direction);

    // Turns so that forward points at the target and up lies towards worldUp.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0.0f, 1.0f, 0.0f));
    void LookAt(const Transform* target, const glm::vec3& worldUp = glm::vec3(0.0f, 1.0f, 0.0f));
    // Euler degrees (z, x, y order) about local axes (Self) or world axes (World).
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& axis, float angleDegrees, Space relativeTo = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float angleDegrees);
    void Translate(const glm::vec3& translation, Space relativeTo = Space::Self);

    // Set whenever the placement changes; whoever watches clears it.
    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

  protected:
    // Placement changed by a setter; RectTransform keeps its anchored position in step.
    virtual void OnLocalPositionSet() {}
    // The parent changed (after the new local values are in place).
    virtual void OnParentChanged(bool /*worldPositionStays*/) {}
    // Takes over placement and hierarchy from the transform this one replaces.
    virtual void TakeOver(Transform& previous);
    void MarkDirty();
    // Sets the local position without OnLocalPositionSet, for a subclass that derives it.
    void SetLocalPositionQuietly(const glm::vec3& position) {
        localPosition_ = position;
        MarkDirty();
    }

    const std::vector<Transform*>& children() const { return children_.view(); }

  private:
    friend class Node;
    friend class Scene;
    friend class detail::Lifecycle;
    friend class detail::SceneRegistry;
    friend struct detail::ChildSlot;
    friend struct detail::RootSlot;

    void UpdateWorld() const;
    // Links without hooks or placement changes; the callers handle both.
    void Unlink();
    void LinkTo(Transform* parent);
    void ApplyWorldPlacement(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

    Transform* parent_ = nullptr;
    detail::SlotList<Transform, detail::ChildSlot> children_;
    int slot_ = -1;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 localToWorld_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool dirty_ = true;
    bool hasChanged_ = true;
};

namespace detail {
inline int& ChildSlot::Of(Transform* transform) {
    return transform->slot_;
}
}  // namespace detail

}  // namespace engine
