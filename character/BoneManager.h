#pragma once

#include "character/Bone.h"
#include "character/BoneCollider.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

#include <array>
#include <string_view>
#include <vector>

namespace Swaykit {

// The spring bones of one character: collects the bones and colliders below its node, feeds the
// bones wind during Update and steps them in LateUpdate, after the animation has posed the
// skeleton, in collection (depth-first) order so a parent has moved before its children.
//
// A frame with a delta time of 0 (a paused game) steps nothing: the step divides by dt^2.
//
// Numbers that are not finite are refused with a warning before the first frame (the default
// takes their place), and a curve value that is not finite leaves the bone its own.
class BoneManager final : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(BoneManager, "Swaykit.BoneManager")

  public:
    using ColliderList = std::vector<engine::WeakRef<BoneCollider>>;

    // Collects the bones below the node and hands them colliders and curve forces. Does nothing
    // before the manager's first frame.
    void CheckBone();
    // Asks for CheckBone at the end of the next step pass (after the skeleton changed).
    void Refersh() { isRefersh = true; }
    // Scales every collider and bone radius from its base radius; the tips go back on their
    // children.
    void SetScale(float scale);
    void UpdateParameters();
    // Spreads curve * baseValue over the bone list: the first bone gets the curve's start, the
    // last its end. Only bones that do not keep their own settings change.
    void UpdateStiffness(float baseValue, const engine::AnimationCurve& curve);
    void UpdateDrag(float baseValue, const engine::AnimationCurve& curve);

    // The frame's two passes, public for the benchmark and for tests that drive time by hand.
    void ApplyWind(float gameTime);
    void StepBones(float dt);

    static constexpr float kDefaultDynamicRatio = 1.0f;
    static constexpr glm::vec3 kDefaultWindVec{0.005f, 0.0f, 0.0f};

    // --- Authored ---
    float dynamicRatio = kDefaultDynamicRatio;
    float stiffnessForce = 0.0f;
    engine::AnimationCurve stiffnessCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
    float dragForce = 0.0f;
    engine::AnimationCurve dragCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
    std::vector<engine::WeakRef<Bone>> bones;
    bool isWindActive = false;
    glm::vec3 windVec = kDefaultWindVec;

    // --- Run time ---
    std::array<ColliderList, kBoneColliderPartCount> allColliders;
    bool isInit = false;
    bool isRefersh = false;

  protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

  private:
    template <typename Write>
    void SpreadCurve(std::string_view field, float baseValue, const engine::AnimationCurve& curve,
                     Write write);
};

}  // namespace Swaykit
