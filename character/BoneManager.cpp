#include "character/BoneManager.h"

#include "engine/core/Time.h"
#include "engine/math/Noise.h"
#include "engine/scene/Node.h"

namespace Swaykit {

void BoneManager::Start() {
    for (ColliderList& group : allColliders) {
        group.clear();
    }
    // Gathered once: colliders that appear later are not added.
    for (BoneCollider* collider : node()->GetComponentsInChildren<BoneCollider>()) {
        const auto group = static_cast<std::size_t>(collider->part);
        if (group < allColliders.size()) {
            allColliders[group].emplace_back(collider);
        }
    }
    isInit = true;
    CheckBone();
}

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
    for (ColliderList& group : allColliders) {
        for (const engine::WeakRef<BoneCollider>& collider : group) {
            if (BoneCollider* live = collider.Get()) {
                live->SetScale(scale);
            }
        }
    }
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

template <typename Write>
void BoneManager::SpreadCurve(float baseValue, const engine::AnimationCurve& curve, Write write) {
    if (bones.empty()) {
        return;
    }
    const float t0 = curve.length() > 0 ? curve[0].time : 0.0f;
    const float t1 = curve.length() > 0 ? curve[curve.length() - 1].time : 0.0f;
    // Every entry counts for the position, also the bones that keep their own settings. A single
    // bone samples the curve's start.
    const float last = static_cast<float>(bones.size() - 1);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = bones[i].Get();
        if (bone == nullptr || bone->isUseEachBoneForceSettings) {
            continue;
        }
        const float fraction = last > 0.0f ? static_cast<float>(i) / last : 0.0f;
        write(*bone, curve.Evaluate(t0 + (t1 - t0) * fraction) * baseValue);
    }
}

void BoneManager::UpdateStiffness(float baseValue, const engine::AnimationCurve& curve) {
    SpreadCurve(baseValue, curve, [](Bone& bone, float value) { bone.stiffnessForce = value; });
}

void BoneManager::UpdateDrag(float baseValue, const engine::AnimationCurve& curve) {
    SpreadCurve(baseValue, curve, [](Bone& bone, float value) { bone.dragForce = value; });
}

void BoneManager::ApplyWind(float gameTime) {
    if (!isWindActive) {
        return;
    }
    const glm::vec3 wind = windVec * engine::PerlinNoise(gameTime, 0.01f);
    for (const engine::WeakRef<Bone>& bone : bones) {
        if (Bone* live = bone.Get()) {
            live->boneForce = wind;
        }
    }
}

void BoneManager::StepBones(float dt) {
    // dt 0 would divide by zero inside the step; a paused game leaves the bones where they are.
    if (dynamicRatio != 0.0f && dt != 0.0f) {
        for (const engine::WeakRef<Bone>& bone : bones) {
            Bone* live = bone.Get();
            if (live != nullptr && dynamicRatio > live->threshold) {
                live->UpdateBone(dt);
            }
        }
    }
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
