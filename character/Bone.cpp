#include "character/Bone.h"

#include "character/BoneManager.h"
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
    preRadius = radius;
    Init();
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
    self->SetLocalRotation(localRotation);
    const glm::quat rest = self->rotation();
    const glm::vec3 p = self->position();
    const float s = dt * dt;

    glm::vec3 force = (rest * (boneAxis * stiffnessForce)) / s;
    force += ((prevTipPos - currTipPos) * dragForce) / s;
    force += boneForce / s;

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
    prevTipPos = old;

    // A bone without a child aims at a zero direction: the shortest arc is then the identity and
    // the bone keeps its reset pose.
    const glm::vec3 axis = rest * boneAxis;
    const glm::quat target = engine::FromToRotation(axis, currTipPos - p) * rest;
    const BoneManager* owner = managerRef.Get();
    const float ratio = owner != nullptr ? std::clamp(owner->dynamicRatio, 0.0f, 1.0f) : 1.0f;
    self->SetRotation(engine::Lerp(rest, target, ratio));
}

}  // namespace Swaykit
