/*
 * Drives the spring bones in its node's hierarchy. Start checks the fields, groups the colliders
 * and has CheckBone collect the bones and give them colliders, stiffness and drag. After that,
 * Update writes the wind into the bones and LateUpdate steps them, so a step sees the wind of its
 * own frame. Bones and colliders are held weakly: a destroyed one stays in its list as an empty
 * entry and is skipped.
 */
#include "character/BoneManager.h"

#include "character/SpringFields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Noise.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace Swaykit {

void BoneManager::Start() {
    using character_detail::CheckedFinite;
    dynamicRatio = CheckedFinite(*this, "dynamicRatio", dynamicRatio, kDefaultDynamicRatio);
    stiffnessForce = CheckedFinite(*this, "stiffnessForce", stiffnessForce, 0.0f);
    dragForce = CheckedFinite(*this, "dragForce", dragForce, 0.0f);
    windVec = CheckedFinite(*this, "windVec", windVec, kDefaultWindVec);
    for (ColliderList& group : allColliders) {
        group.clear();
    }
    // Gathered once: colliders that appear later are not added.
    for (BoneCollider* collider : node()->GetComponentsInChildren<BoneCollider>()) {
        // A negative part becomes a huge unsigned number, so the one upper bound turns away values
        // on either side of the enum.
        const auto group = static_cast<std::size_t>(collider->part);
        if (group < allColliders.size()) {
            allColliders[group].emplace_back(collider);
        }
    }
    // Set only now because CheckBone returns at once while it is false; an earlier run would hand
    // out groups that are not yet filled.
    isInit = true;
    CheckBone();
}

// Rebuilds the bone list from the current hierarchy, so it can be repeated after bones come or go.
// UP and DOWN bones have their collider list replaced by a copy of the group, not extended.
void BoneManager::CheckBone() {
    if (!isInit) {
        return;
    }
    bones.clear();
    for (Bone* bone : node()->GetComponentsInChildren<Bone>()) {
        bones.emplace_back(bone);
        bone->SetManager(this);
        // The NONE group is collected but never handed out: such bones keep their own colliders.
        if (bone->part == BoneColliderPart::UP || bone->part == BoneColliderPart::DOWN) {
            bone->colliders = allColliders[static_cast<std::size_t>(bone->part)];
        }
    }
    UpdateStiffness(stiffnessForce, stiffnessCurve);
    UpdateDrag(dragForce, dragCurve);
}

void BoneManager::SetScale(float scale) {
    if (!character_detail::UsableScale(*this, scale)) {
        return;
    }
    for (ColliderList& group : allColliders) {
        for (const engine::WeakRef<BoneCollider>& collider : group) {
            if (BoneCollider* live = collider.Get()) {
                live->SetScale(scale);
            }
        }
    }
    // Each bone with a child also measures its length again and puts its tip back on that child,
    // so a swing in progress ends here.
    for (const engine::WeakRef<Bone>& bone : bones) {
        if (Bone* live = bone.Get()) {
            live->SetScale(scale);
        }
    }
}

void BoneManager::UpdateParameters() {
    UpdateStiffness(stiffnessForce, stiffnessCurve);
    UpdateDrag(dragForce, dragCurve);
}

// Spreads the curve along the bone list, from the first key's time at the first entry to the last
// key's at the last. With five bones and keys from 0 to 1, index 2 samples at 2 / 4 = 0.5; a curve
// value of 0.8 there times a base of 0.5 writes 0.4.
template <typename Write>
void BoneManager::SpreadCurve(std::string_view field, float baseValue, const engine::AnimationCurve& curve,
                              Write write) {
    if (bones.empty()) {
        return;
    }
    const float t0 = curve.length() > 0 ? curve[0].time : 0.0f;
    const float t1 = curve.length() > 0 ? curve[curve.length() - 1].time : 0.0f;
    // Every entry counts for the position, also the bones that keep their own settings. A single
    // bone samples the curve's start.
    const float last = static_cast<float>(bones.size() - 1);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = bones[i].Get();
        if (bone == nullptr || bone->isUseEachBoneForceSettings) {
            continue;
        }
        const float fraction = last > 0.0f ? static_cast<float>(i) / last : 0.0f;
        const float value = curve.Evaluate(t0 + (t1 - t0) * fraction) * baseValue;
        // A value that is not finite would make the bone's tip, and every tip below it, NaN.
        if (std::isfinite(value)) {
            write(*bone, value);
        } else {
            ++refused;
        }
    }
    if (refused > 0) {
        engine::Log::Warning(engine::Concat(kTypeName, " on '", name(), "': the curve gives ", refused,
                                            refused == 1 ? " bone" : " bones", " a ", field,
                                            " that is not a finite number; they keep their own"));
    }
}

void BoneManager::UpdateStiffness(float baseValue, const engine::AnimationCurve& curve) {
    SpreadCurve("stiffnessForce", baseValue, curve,
                [](Bone& bone, float value) { bone.stiffnessForce = value; });
}

void BoneManager::UpdateDrag(float baseValue, const engine::AnimationCurve& curve) {
    SpreadCurve("dragForce", baseValue, curve, [](Bone& bone, float value) { bone.dragForce = value; });
}

void BoneManager::ApplyWind(float gameTime) {
    if (!isWindActive) {
        return;
    }
    // Checked again here because the field can be changed after Start, and a bad wind would reach
    // every live bone's force.
    if (!character_detail::AllFinite(windVec)) {
        windVec = character_detail::CheckedFinite(*this, "windVec", windVec, kDefaultWindVec);
    }
    // One noise sample serves the whole list, so the bones share the same wind; it replaces
    // boneForce instead of adding to it.
    const glm::vec3 wind = windVec * engine::PerlinNoise(gameTime, 0.01f);
    for (const engine::WeakRef<Bone>& bone : bones) {
        if (Bone* live = bone.Get()) {
            live->boneForce = wind;
        }
    }
}

void BoneManager::StepBones(float dt) {
    // The step divides by dt squared: a paused game (dt 0), or one so slowed that the square is
    // no normal number, leaves the bones where they are.
    if (dynamicRatio != 0.0f && std::isnormal(dt * dt)) {
        for (const engine::WeakRef<Bone>& bone : bones) {
            Bone* live = bone.Get();
            // The comparison is strict: with a threshold of 0.01, a ratio of 0.02 steps the bone
            // and 0.01 does not.
            if (live != nullptr && dynamicRatio > live->threshold) {
                live->UpdateBone(dt);
            }
        }
    }
    // Handled after the loop because CheckBone clears and refills the list being walked. It lies
    // outside the dt test, so a paused game still takes up the request.
    if (isRefersh) {
        isRefersh = false;
        CheckBone();
    }
}

void BoneManager::Update() {
    ApplyWind(engine::Time::time());
}

void BoneManager::LateUpdate() {
    StepBones(engine::Time::deltaTime());
}

}  // namespace Swaykit
