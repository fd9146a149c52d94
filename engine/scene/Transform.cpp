/*
 * Holds each node's local placement and its place in the hierarchy, and works out world values on
 * demand. Local setters store a value and call MarkDirty, which flags the subtree; reading the
 * world matrix or rotation goes through UpdateWorld, which refreshes stale ancestors first and
 * caches the result. SetPosition and SetRotation convert into the parent's space and end in the
 * local setters. Links change by Unlink followed by LinkTo: a child sits in its parent's list,
 * while a parentless transform is represented by its node in the scene's roots list.
 */
#include "engine/scene/Transform.h"

#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRegistry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// The list is looked up through the node's current scene, so that pointer has to match the list
// the node is really in.
detail::SlotList<Node, detail::RootSlot>& RootsOf(Node* node) {
    return detail::SceneRegistry::RootsOf(node->scene());
}

// A divisor close to zero leaves the value as it is instead of producing infinity: 6 by 2 gives 3,
// but 6 by 0 gives 6.
float SafeDivide(float value, float by) {
    return std::fabs(by) > 1e-12f ? value / by : value;
}

}  // namespace

// Roots lists hold nodes, yet the position is kept in the transform. A transform that replaces
// another on the same node must therefore take over its slot.
int& detail::RootSlot::Of(Node* node) {
    return node->transform()->slot_;
}

Transform::Transform() = default;
Transform::~Transform() = default;

// Relies on one rule: below a dirty transform everything is dirty. That allows the early return,
// so repeated writes to the same subtree cost one walk. UpdateWorld keeps the rule by cleaning the
// parent before the child.
void Transform::MarkDirty() {
    hasChanged_ = true;
    if (dirty_) {
        return;  // its descendants are stale already
    }
    dirty_ = true;
    children_.ForEach([](Transform* child) { child->MarkDirty(); });
}

void Transform::UpdateWorld() const {
    if (!dirty_) {
        return;
    }
    // Scaling the rotation's columns and then setting the fourth gives translation * rotation *
    // scale. With no rotation, scale 2 and position (5, 0, 0), the local point (1, 0, 0) maps to
    // (7, 0, 0).
    glm::mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.0f);
    if (parent_ != nullptr) {
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        // Rotations are multiplied on their own and not extracted from the matrix, so scale and
        // skew cannot distort the world rotation.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

// Leaves the transform parentless and in no list, with its cached world values untouched; callers
// that change the placement must call MarkDirty. For a root it has to run before the node's scene
// changes.
void Transform::Unlink() {
    if (slot_ < 0) {
        return;  // not linked (a replaced transform, or one never placed)
    }
    if (parent_ != nullptr) {
        parent_->children_.Remove(this);
        parent_ = nullptr;
    } else {
        RootsOf(node()).Remove(node());
    }
}

// Appends at the end of the list. The transform must be unlinked already, and a root's node must
// already point to its new scene; neither is checked here.
void Transform::LinkTo(Transform* parent) {
    parent_ = parent;
    if (parent != nullptr) {
        parent->children_.PushBack(this);
    } else {
        RootsOf(node()).PushBack(node());
    }
}

// Puts this transform in the place of another one, keeping its local values, parent, sibling
// position and children in order. The previous transform ends up without parent, slot or children,
// so a later Unlink on it does nothing.
void Transform::TakeOver(Transform& previous) {
    localPosition_ = previous.localPosition_;
    localRotation_ = previous.localRotation_;
    localScale_ = previous.localScale_;
    parent_ = previous.parent_;
    if (previous.slot_ >= 0) {
        if (parent_ != nullptr) {
            parent_->children_.Replace(&previous, this);
        } else {
            // The roots list holds the node, which stays; only its place moves to this transform.
            slot_ = std::exchange(previous.slot_, -1);
        }
    }
    for (Transform* child : previous.children_.TakeAll()) {
        child->parent_ = this;
        children_.PushBack(child);
    }
    previous.parent_ = nullptr;
    // MarkDirty returns at once on a dirty transform, which would leave adopted children with
    // clean caches below a stale parent. Clearing the flag first forces the full walk.
    dirty_ = false;
    MarkDirty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return;
    }
    // IsChildOf also accepts the transform itself, so this covers self-parenting. A cycle would
    // keep root() and the other walks up the parents from ending.
    if (parent != nullptr && parent->IsChildOf(this)) {
        Log::Error(Concat("Can't make '", name(), "' a child of '", parent->name(),
                          "': that is the node itself or one of its descendants."));
        return;
    }
    if (parent != nullptr && parent->node()->IsDestroyed()) {
        Log::Error(
            Concat("Can't make '", name(), "' a child of '", parent->name(), "': it is being destroyed."));
        return;
    }
    glm::vec3 worldPosition{0.0f};
    glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 worldScale{1.0f};
    // World values must be read while the old parent is still linked. Without worldPositionStays
    // the local values are kept and the node moves along with its new parent.
    if (worldPositionStays) {
        worldPosition = position();
        worldRotation = rotation();
        worldScale = lossyScale();
    }
    Unlink();
    Scene* target = parent != nullptr ? parent->node()->scene() : node()->scene();
    if (target != node()->scene()) {
        // Runs between Unlink and LinkTo and takes the whole subtree along. Detaching to the root
        // keeps the current scene.
        detail::SceneRegistry::SetScene(node(), target);
    }
    LinkTo(parent);
    MarkDirty();
    if (worldPositionStays) {
        ApplyWorldPlacement(worldPosition, worldRotation, worldScale);
    }
    // Both calls come last, when links, scene and placement are final, so code reacting to them
    // sees a consistent tree.
    OnParentChanged(worldPositionStays);
    detail::Lifecycle::RefreshActivation(node());
}

// Finds the local values that give the wanted world placement under the current parent. With an
// unrotated parent at (10, 0, 0) of scale 2, world position (14, 0, 0) and scale 1 become local
// (2, 0, 0) and 0.5. The scale is matched per axis, so under a skewing parent it is approximate.
void Transform::ApplyWorldPlacement(const glm::vec3& position, const glm::quat& rotation,
                                    const glm::vec3& scale) {
    if (parent_ == nullptr) {
        localPosition_ = position;
        localRotation_ = rotation;
        localScale_ = scale;
    } else {
        localPosition_ = parent_->InverseTransformPoint(position);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * rotation);
        const glm::vec3 parentScale = parent_->lossyScale();
        localScale_ = {SafeDivide(scale.x, parentScale.x), SafeDivide(scale.y, parentScale.y),
                       SafeDivide(scale.z, parentScale.z)};
    }
    MarkDirty();
    OnLocalPositionSet();
}

Transform* Transform::root() const {
    const Transform* at = this;
    while (at->parent_ != nullptr) {
        at = at->parent_;
    }
    return const_cast<Transform*>(at);
}

// Reading through view() closes gaps left by removed children, so indices are dense. An index out
// of range gives null.
Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_.view()[static_cast<std::size_t>(index)];
}

// Walks down one name per step: "Arm/Hand" looks for "Arm" among the direct children, then for
// "Hand" among that child's. The first sibling with a matching name is taken and there is no
// backtracking, so a second "Arm" is not searched when the first has no "Hand".
Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) {
        return nullptr;
    }
    const Transform* at = this;
    while (at != nullptr) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        const Transform* next =
            at->children_.FindFirst([segment](const Transform* child) { return child->name() == segment; });
        if (slash == std::string_view::npos || next == nullptr) {
            return const_cast<Transform*>(next);
        }
        at = next;
        path = path.substr(slash + 1);
    }
    return nullptr;
}

// Starts at this transform, so it returns true for itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* at = this; at != nullptr; at = at->parent_) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::DetachChildren() {
    // SetParent removes the child from children_, so the front is taken again each turn instead of
    // iterating over a changing list.
    while (!children_.empty()) {
        children_.front()->SetParent(nullptr, true);
    }
}

int Transform::GetSiblingIndex() const {
    return parent_ != nullptr ? parent_->children_.IndexOf(this) : RootsOf(node()).IndexOf(node());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ != nullptr) {
        // MoveTo clamps the index: 99 among four siblings becomes 3. It trusts the stored slot,
        // hence the check below for an unlinked root. Sibling order does not affect placement, so
        // nothing is marked dirty.
        parent_->children_.MoveTo(this, index);
    } else if (slot_ >= 0) {
        RootsOf(node()).MoveTo(node(), index);
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent_ != nullptr ? parent_->childCount() - 1
                                       : static_cast<int>(RootsOf(node()).size()) - 1);
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    localPosition_ = position;
    MarkDirty();
    OnLocalPositionSet();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    // Renormalising an already unit quaternion moves it by an ulp or two, which would make a
    // saved rotation drift on every load; only a visibly denormal one is corrected.
    const float lengthSquared = glm::dot(rotation, rotation);
    // A quaternion of squared length 4 is normalised, while one within 1e-6 of 1 is stored bit for
    // bit.
    localRotation_ = std::abs(lengthSquared - 1.0f) > 1e-6f ? glm::normalize(rotation) : rotation;
    MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    localScale_ = scale;
    MarkDirty();
}

// Computed from the quaternion, so the angles may differ from those that were set while describing
// the same rotation.
glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::position() const {
    // A clean transform reads its cached column, and a dirty root's world position is simply its
    // local one. Only a dirty child needs the parent's matrix, and it stays dirty afterwards.
    if (!dirty_ || parent_ == nullptr) {
        return dirty_ ? localPosition_ : glm::vec3(localToWorld_[3]);
    }
    // The last column of parent * local, summed in the order the matrix product sums it, so the
    // value is the one UpdateWorld would cache. A node turned every frame (a spring bone, a look-at)
    // is asked its position before its new rotation is set; building the whole matrix for that
    // would be thrown away at once.
    const glm::mat4& up = parent_->localToWorldMatrix();
    return glm::vec3(up[0] * localPosition_.x + up[1] * localPosition_.y + up[2] * localPosition_.z +
                     up[3] * 1.0f);
}

void Transform::SetPosition(const glm::vec3& position) {
    SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(position) : position);
}

glm::quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& rotation) {
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    SetLocalRotation(parent_ != nullptr ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::lossyScale() const {
    // The world matrix with the world rotation taken out; its diagonal is the scale when there is no
    // skew, and the closest axis-aligned reading when there is.
    const glm::mat3 unrotated = glm::mat3_cast(glm::inverse(rotation())) * glm::mat3(localToWorldMatrix());
    return {unrotated[0][0], unrotated[1][1], unrotated[2][2]};
}

// Returns a reference to the cache, which later updates overwrite; copy it if the value must
// outlast a change.
const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

// The inverse is computed on every call and not cached, so keep the result when converting many
// points.
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const {
    return rotation() * direction;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(rotation()) * direction;
}

// The zero w drops the translation but keeps the scale. For an unrotated node at (5, 0, 0) with
// scale 2, (1, 0, 0) becomes (7, 0, 0) as a point, (2, 0, 0) as a vector and (1, 0, 0) as a
// direction.
glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(vector, 0.0f));
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& vector) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(vector, 0.0f));
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}

void Transform::SetForward(const glm::vec3& direction) {
    SetRotation(LookRotation(direction));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 direction = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left as it is.
    if (glm::dot(direction, direction) < 1e-12f) {
        return;
    }
    SetRotation(LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform* target, const glm::vec3& worldUp) {
    if (target != nullptr) {
        LookAt(target->position(), worldUp);
    }
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    const glm::quat turn = EulerToQuat(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the node's own axes; multiplying the world rotation
        // on the left, as below, turns about the world's.
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::Rotate(const glm::vec3& axis, float angleDegrees, Space relativeTo) {
    const glm::quat turn = AngleAxis(angleDegrees, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float angleDegrees) {
    const glm::quat turn = AngleAxis(angleDegrees, axis);
    // The offset from the point is turned, then added back: (3, 0, 0) turned 180 degrees about a
    // vertical axis through (1, 0, 0) ends at (-1, 0, 0). Turning the rotation equally keeps the
    // same side facing the point.
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void Transform::Translate(const glm::vec3& translation, Space relativeTo) {
    // Self uses TransformDirection, which ignores scale, so the distance is in world units on a
    // scaled node too.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

}  // namespace engine

// The local position, rotation and scale are the settable properties without Transient; world and
// Euler values are computed from them, and their setters write back to the same fields. Properties
// with no setter are read-only. The parent goes through a lambda because a member pointer would
// not carry SetParent's default argument.
TV_REFLECT(engine::Transform, "Transform", engine::Component) {
    type.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles,
                  FieldFlags::Transient)
        .Property("position", &Transform::position, &Transform::SetPosition, FieldFlags::Transient)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation, FieldFlags::Transient)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles, FieldFlags::Transient)
        .Property("lossyScale", &Transform::lossyScale)
        .Property(
            "parent", &Transform::parent, [](Transform& t, Transform* parent) { t.SetParent(parent); },
            FieldFlags::Transient)
        .Property("childCount", &Transform::childCount)
        .Property("forward", &Transform::forward, &Transform::SetForward, FieldFlags::Transient)
        .Property("right", &Transform::right)
        .Property("up", &Transform::up)
        .Property("hasChanged", &Transform::hasChanged, &Transform::SetHasChanged, FieldFlags::Transient);
}
