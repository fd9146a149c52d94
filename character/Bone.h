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
    ENGINE_COMPONENT_NAMED(Bone, "Swaykit.Bone")

  public:
    // Measures the length and puts the tip on the child; without a child nothing changes.
    void Init();
    // radius = preRadius * scale, then Init(). A scale that is negative or not finite is refused
    // with a warning.
    void SetScale(float scale);
    // One simulation step; dt is the frame's scaled delta time and must not be 0.
    void UpdateBone(float dt);
    void SetManager(BoneManager* manager);
    BoneManager* manager() const;
    // From t upwards, the first node that carries a BoneManager; null at the top.
    static BoneManager* GetParentBoneManager(engine::Transform* t);

    // The authored fields' defaults, also what takes the place of a value that is not finite.
    static constexpr glm::vec3 kDefaultBoneAxis{-0.5f, 0.0f, 0.0f};
    static constexpr float kDefaultRadius = 0.03f;
    static constexpr float kDefaultStiffnessForce = 0.01f;
    static constexpr float kDefaultDragForce = 0.4f;
    static constexpr float kDefaultThreshold = 0.01f;

    // --- Authored ---
    // The node whose position is the tip at rest.
    engine::WeakRef<engine::Transform> child;
    // From the bone to its tip, in the bone's local space.
    glm::vec3 boneAxis = kDefaultBoneAxis;
    float radius = kDefaultRadius;
    // UP or DOWN: the manager hands the bone that collider group; NONE keeps `colliders`.
    BoneColliderPart part = BoneColliderPart::NONE;
    // False: the manager sets stiffnessForce and dragForce from its curves.
    bool isUseEachBoneForceSettings = true;
    float stiffnessForce = kDefaultStiffnessForce;
    float dragForce = kDefaultDragForce;
    // External force; the manager's wind writes it.
    glm::vec3 boneForce{0.0f};
    std::vector<engine::WeakRef<BoneCollider>> colliders;
    // Stepped only while the manager's dynamicRatio exceeds this.
    float threshold = kDefaultThreshold;

    // --- Run time ---
    float preRadius = kDefaultRadius;
    float boneLength = 0.0f;
    // The rest local rotation, recorded when the node came to life.
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 currTipPos{0.0f};
    glm::vec3 prevTipPos{0.0f};
    engine::WeakRef<BoneManager> managerRef;

  protected:
    void Awake() override;
    void Start() override;

  private:
    // Puts the default in place of each authored number that is not finite (a radius below 0
    // becomes 0), with a warning.
    void CheckFields();
    // After a step that left the tip somewhere not finite: fields are checked, the tip goes back
    // on its child and the bone keeps its reset pose.
    void RecoverFromBadStep();

    bool reportedBadStep_ = false;
};

}  // namespace Swaykit
