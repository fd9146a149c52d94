#include "character/Bone.h"

#include "character/BoneManager.h"
#include "character/SpringFields.h"
#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace Swaykit {

void Bone::Awake() {
    // A bone copied onto a skeleton lands here as a fresh top-level copy, before it is re-parented:
    // its rest rotation is the one it had in its part.
    localRotation = transform()->localRotation();
}

void Bone::Start() {
    CheckFields();
    preRadius = radius;
    Init();
}

void Bone::CheckFields() {
    using character_detail::CheckedFinite;
    boneAxis = CheckedFinite(*this, "boneAxis", boneAxis, kDefaultBoneAxis);
    radius = character_detail::CheckedRadius(*this, radius, kDefaultRadius);
    stiffnessForce = CheckedFinite(*this, "stiffnessForce", stiffnessForce, kDefaultStiffnessForce);
    dragForce = CheckedFinite(*this, "dragForce", dragForce, kDefaultDragForce);
    boneForce = CheckedFinite(*this, "boneForce", boneForce, glm::vec3(0.0f));
    threshold = CheckedFinite(*this, "threshold", threshold, kDefaultThreshold);
}

void Bone::Init() {
    engine::Transform* tip = child.Get();
    if (tip == nullptr) {
        return;
    }
    const glm::vec3 tipPosition = tip->position();
    boneLength = glm::distance(transform()->position(), tipPosition);
    currTipPos = tipPosition;
    prevTipPos = tipPosition;
}

void Bone::SetScale(float scale) {
    if (!character_detail::UsableScale(*this, scale)) {
        return;
    }
    radius = preRadius * scale;
    Init();
}

void Bone::SetManager(BoneManager* manager) {
    managerRef = manager;
}

BoneManager* Bone::manager() const {
    return managerRef.Get();
}

BoneManager* Bone::GetParentBoneManager(engine::Transform* t) {
    for (engine::Transform* at = t; at != nullptr; at = at->parent()) {
        if (auto* found = at->node()->GetComponent<BoneManager>()) {
            return found;
        }
    }
    return nullptr;
}

void Bone::UpdateBone(float dt) {
    engine::Transform* self = transform();
    // Whatever the animation gave this bone is discarded: the swing starts from the rest pose.
    // The rest pose's world rotation is the parent's times the rest local rotation; the node is
    // written once, at the end, so its subtree is marked stale once per step, not twice.
    const engine::Transform* parent = self->parent();
    const glm::quat parentRotation =
        parent != nullptr ? parent->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat rest = parentRotation * localRotation;
    const glm::vec3 p = self->position();  // a bone's own rotation never moves its position
    const float s = dt * dt;

    glm::vec3 force = (rest * (boneAxis * stiffnessForce)) / s;
    force += ((prevTipPos - currTipPos) * dragForce) / s;
    force += boneForce / s;
    // A number that is not finite in a field written after the first frame, or a skeleton moved
    // somewhere not finite: left alone, the tip would collapse onto the bone or turn NaN, and
    // every bone below it with it.
    if (!character_detail::AllFinite(force)) {
        RecoverFromBadStep();
        return;
    }

    const glm::vec3 old = currTipPos;
    currTipPos = (currTipPos - prevTipPos) + currTipPos + force * s;
    currTipPos = engine::Normalize(currTipPos - p) * boneLength + p;

    // One pass in array order: a later collider may push the tip back into an earlier one.
    for (const engine::WeakRef<BoneCollider>& ref : colliders) {
        const BoneCollider* collider = ref.Get();
        if (collider == nullptr) {
            continue;
        }
        const glm::vec3 q = collider->transform()->position();
        const float reach = radius + collider->radius;
        if (glm::distance(currTipPos, q) <= reach) {
            currTipPos = q + engine::Normalize(currTipPos - q) * reach;
            currTipPos = engine::Normalize(currTipPos - p) * boneLength + p;
        }
    }
    // An infinite collider radius or position.
    if (!character_detail::AllFinite(currTipPos)) {
        RecoverFromBadStep();
        return;
    }
    prevTipPos = old;

    // A bone without a child aims at a zero direction: the shortest arc is then the identity and
    // the bone keeps its reset pose.
    const glm::quat target = engine::FromToRotation(rest * boneAxis, currTipPos - p) * rest;
    const BoneManager* owner = managerRef.Get();
    const float ratio = owner != nullptr ? std::clamp(owner->dynamicRatio, 0.0f, 1.0f) : 1.0f;
    const glm::quat world = engine::Lerp(rest, target, ratio);
    self->SetLocalRotation(parent != nullptr ? glm::inverse(parentRotation) * world : world);
}

void Bone::RecoverFromBadStep() {
    if (!reportedBadStep_) {
        reportedBadStep_ = true;
        engine::Log::Warning(
            engine::Concat(kTypeName, " on '", name(),
                           "': the step met a number that is not finite; the tip goes back on its "
                           "child and the bone keeps its rest pose"));
    }
    CheckFields();
    boneLength = 0.0f;
    currTipPos = transform()->position();
    prevTipPos = currTipPos;
    Init();
    transform()->SetLocalRotation(localRotation);
}

}  // namespace Swaykit
