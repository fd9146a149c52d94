#pragma once

#include "character/BoneCollider.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

#include <string_view>
#include <vector>

namespace engine {
class Transform;
}

namespace Swaykit {

class BoneManager;

// A swinging bone (hair, ribbon, tail): a point mass at its tip moved by Verlet integration with
// a fixed length, pushed out of its colliders, the bone then turned to aim at the tip. Its
// manager steps it once a frame after the animation has posed the skeleton; the bone is only
// stepped once a manager has collected it.
//
// The motion is per frame, not per second: the forces are divided by dt^2 and the step multiplies
// them by dt^2 again.
class Bone final : public engine::Behaviour {
  public:
    static constexpr std::string_view kTypeName = "Swaykit.Bone";
    std::string_view TypeName() const override { return kTypeName; }

    // Measures the length and puts the tip on the child; without a child nothing changes.
    void Init();
    // radius = preRadius * scale, then Init().
    void SetScale(float scale);
    // One simulation step; dt is the frame's scaled delta time and must not be 0.
    void UpdateBone(float dt);
    void SetManager(BoneManager* manager);
    BoneManager* manager() const;
    // From t upwards, the first node that carries a BoneManager; null at the top.
    static BoneManager* GetParentBoneManager(engine::Transform* t);

    // --- Authored ---
    // The node whose position is the tip at rest.
    engine::WeakRef<engine::Transform> child;
    // From the bone to its tip, in the bone's local space.
    glm::vec3 boneAxis{-0.5f, 0.0f, 0.0f};
    float radius = 0.03f;
    // UP or DOWN: the manager hands the bone that collider group; NONE keeps `colliders`.
    BoneColliderPart part = BoneColliderPart::NONE;
    // False: the manager sets stiffnessForce and dragForce from its curves.
    bool isUseEachBoneForceSettings = true;
    float stiffnessForce = 0.01f;
    float dragForce = 0.4f;
    // External force; the manager's wind writes it.
    glm::vec3 boneForce{0.0f};
    std::vector<engine::WeakRef<BoneCollider>> colliders;
    // Stepped only while the manager's dynamicRatio exceeds this.
    float threshold = 0.01f;

    // --- Run time ---
    float preRadius = 0.03f;
    float boneLength = 0.0f;
    // The rest local rotation, recorded when the node came to life.
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 currTipPos{0.0f};
    glm::vec3 prevTipPos{0.0f};
    engine::WeakRef<BoneManager> managerRef;

  protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Swaykit
