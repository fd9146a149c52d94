// Spring bones through the real frame loop: collection in Start, wind in Update, the step pass in
// LateUpdate after an Update that poses the skeleton the way an animation would.
#include "character/Bone.h"
#include "character/BoneCollider.h"
#include "character/BoneManager.h"
#include "engine/core/Time.h"
#include "engine/math/Noise.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Node;
using engine::Transform;
using Swaykit::Bone;
using Swaykit::BoneCollider;
using Swaykit::BoneColliderPart;
using Swaykit::BoneManager;

// Gives its node a fixed local rotation every Update, as an animation would.
class Poser final : public engine::Behaviour {
    ENGINE_COMPONENT(Poser)
  public:
    glm::quat pose{1.0f, 0.0f, 0.0f, 0.0f};
    void Update() override { transform()->SetLocalRotation(pose); }
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SpringBoneTest : public engine::test::EngineFixture {
  protected:
    // A character with a chain of `count` bones hanging along -x, each 0.5 long, with a tip node
    // at the end: Bone0 -> Bone1 -> ... -> Tip.
    void Build(int count) {
        character = Node::Create("Character");
        manager = character->AddComponent<BoneManager>();
        Transform* parent = character->transform();
        std::vector<Transform*> chain;
        for (int i = 0; i <= count; ++i) {
            Node* node = Node::Create(i < count ? "Bone" + std::to_string(i) : std::string("Tip"));
            node->transform()->SetParent(parent, false);
            node->transform()->SetLocalPosition(i == 0 ? glm::vec3(0.0f) : glm::vec3(-0.5f, 0.0f, 0.0f));
            chain.push_back(node->transform());
            parent = node->transform();
        }
        for (int i = 0; i < count; ++i) {
            Bone* bone = chain[static_cast<size_t>(i)]->node()->AddComponent<Bone>();
            bone->child = chain[static_cast<size_t>(i) + 1];
            bones.push_back(bone);
        }
    }

    Node* character = nullptr;
    BoneManager* manager = nullptr;
    std::vector<Bone*> bones;
};

TEST_F(SpringBoneTest, CollectsBonesDepthFirstAndHandsOutColliderGroups) {
    Build(2);
    Node* head = Node::Create("Head");
    head->transform()->SetParent(character->transform());
    auto* up = head->AddComponent<BoneCollider>();
    up->part = BoneColliderPart::UP;
    Node* off = Node::Create("Off");
    off->transform()->SetParent(character->transform());
    off->AddComponent<BoneCollider>()->part = BoneColliderPart::UP;
    off->SetActive(false);
    auto* own = Node::Create("Own")->AddComponent<BoneCollider>();
    bones[0]->part = BoneColliderPart::UP;
    bones[1]->colliders = {own};

    Step();
    ASSERT_EQ(manager->bones.size(), 2u);
    EXPECT_EQ(manager->bones[0].Get(), bones[0]);
    EXPECT_EQ(manager->bones[1].Get(), bones[1]);
    EXPECT_EQ(bones[0]->manager(), manager);
    // The switched-off collider is not gathered; the NONE bone keeps its own list.
    ASSERT_EQ(bones[0]->colliders.size(), 1u);
    EXPECT_EQ(bones[0]->colliders[0].Get(), up);
    ASSERT_EQ(bones[1]->colliders.size(), 1u);
    EXPECT_EQ(bones[1]->colliders[0].Get(), own);
    EXPECT_EQ(Bone::GetParentBoneManager(bones[1]->transform()), manager);
    EXPECT_EQ(Bone::GetParentBoneManager(own->transform()), nullptr);
}

TEST_F(SpringBoneTest, AStepIsVerletWithTheLengthKept) {
    Build(1);
    Bone* bone = bones[0];
    bone->stiffnessForce = 0.0f;
    bone->dragForce = 0.0f;
    Step();  // Start: the tip sits on its child; the first step has no force yet
    ExpectNear(bone->currTipPos, {-0.5f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(bone->boneLength, 0.5f);

    bone->boneForce = {0.0f, -0.1f, 0.0f};
    Step();
    const glm::vec3 first = glm::normalize(glm::vec3(-0.5f, -0.1f, 0.0f)) * 0.5f;
    ExpectNear(bone->currTipPos, first);
    ExpectNear(bone->prevTipPos, {-0.5f, 0.0f, 0.0f});
    // The bone turned to aim at its tip.
    ExpectNear(bone->transform()->TransformDirection(bone->boneAxis) * 2.0f * 0.5f, first, 1e-4f);

    // Second step: inertia (curr - prev) plus the force, the motion per frame whatever dt is.
    bone->boneForce = glm::vec3(0.0f);
    Step(1.0 / 10.0);
    const glm::vec3 second = glm::normalize(first + (first - glm::vec3(-0.5f, 0.0f, 0.0f))) * 0.5f;
    ExpectNear(bone->currTipPos, second);
}

TEST_F(SpringBoneTest, StiffnessPullsTheTipAlongTheRestAxisPerFrame) {
    Build(1);
    Bone* bone = bones[0];
    bone->dragForce = 0.0f;
    bone->stiffnessForce = 0.2f;
    // The rest axis points down; the child lies along -x, so stiffness pulls the tip down.
    bone->boneAxis = {0.0f, -0.5f, 0.0f};
    Step();  // Start puts the tip on its child at (-0.5, 0, 0); the frame's step follows
    const glm::vec3 moved = glm::vec3(-0.5f, 0.0f, 0.0f) + glm::vec3(0.0f, -0.5f, 0.0f) * 0.2f;
    ExpectNear(bone->currTipPos, glm::normalize(moved) * 0.5f);
}

struct RatioCase {
    float ratio;
    bool stepped;
};

class DynamicRatioTest : public SpringBoneTest, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(DynamicRatioTest, BlendsBetweenTheRestAndTheAimedPose) {
    const RatioCase c = GetParam();
    Build(1);
    Bone* bone = bones[0];
    bone->dragForce = 0.0f;
    bone->stiffnessForce = 0.0f;
    manager->dynamicRatio = c.ratio;
    const glm::quat animated = engine::AngleAxis(30.0f, {0.0f, 0.0f, 1.0f});
    bone->node()->AddComponent<Poser>()->pose = animated;
    Step();
    bone->boneForce = {0.0f, -0.2f, 0.0f};
    Step();
    const glm::quat result = bone->transform()->localRotation();
    if (!c.stepped) {
        // Not even reset to the rest rotation: the animated pose shows unchanged.
        EXPECT_TRUE(engine::SameRotation(result, animated));
        return;
    }
    const glm::quat aimed =
        engine::FromToRotation(bone->boneAxis, bone->currTipPos - bone->transform()->position());
    EXPECT_NEAR(engine::Angle(glm::quat(1, 0, 0, 0), result),
                engine::Angle(glm::quat(1, 0, 0, 0), aimed) * c.ratio, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ratios, DynamicRatioTest,
                         ::testing::Values(RatioCase{0.0f, false}, RatioCase{0.005f, false},
                                           RatioCase{0.5f, true}, RatioCase{1.0f, true}));

TEST_F(SpringBoneTest, ABoneWithoutAChildKeepsItsResetPose) {
    Build(1);
    Bone* bone = bones[0];
    bone->child = nullptr;
    bone->boneForce = {0.0f, -0.2f, 0.0f};
    bone->node()->AddComponent<Poser>()->pose = engine::AngleAxis(40.0f, {0.0f, 1.0f, 0.0f});
    StepFrames(3);
    EXPECT_FLOAT_EQ(bone->boneLength, 0.0f);
    EXPECT_TRUE(engine::SameRotation(bone->transform()->localRotation(), glm::quat(1, 0, 0, 0)));
    ExpectNear(bone->currTipPos, bone->transform()->position());
}

TEST_F(SpringBoneTest, ColliderPushesTheTipOutAndKeepsTheLength) {
    Build(1);
    Bone* bone = bones[0];
    bone->dragForce = 0.0f;
    bone->stiffnessForce = 0.0f;
    bone->radius = 0.05f;
    Node* ball = Node::Create("Ball");
    ball->transform()->SetParent(character->transform());
    ball->transform()->SetLocalPosition({-0.5f, -0.1f, 0.0f});
    auto* collider = ball->AddComponent<BoneCollider>();
    collider->radius = 0.1f;
    bone->colliders = {collider};
    Step();
    // The tip rests 0.1 from the ball's centre, inside 0.05 + 0.1: it leaves towards +y, on the
    // bone's circle.
    EXPECT_GE(glm::distance(bone->currTipPos, glm::vec3(-0.5f, -0.1f, 0.0f)), 0.15f - 1e-3f);
    EXPECT_NEAR(glm::length(bone->currTipPos), 0.5f, 1e-5f);
    EXPECT_GT(bone->currTipPos.y, 0.0f);

    // A ball just out of reach leaves the tip alone.
    ball->transform()->SetLocalPosition({-0.5f, -0.2f, 0.0f});
    bone->Init();
    const glm::vec3 rest = bone->currTipPos;
    Step();
    ExpectNear(bone->currTipPos, rest);
}

TEST_F(SpringBoneTest, CurvesSpreadOverTheBoneList) {
    Build(5);
    for (Bone* bone : bones) {
        bone->isUseEachBoneForceSettings = false;
    }
    bones[3]->isUseEachBoneForceSettings = true;  // keeps its own, still counts for the position
    manager->stiffnessForce = 0.5f;
    manager->stiffnessCurve = engine::AnimationCurve::Linear(1.0f, 0.0f, 3.0f, 4.0f);
    manager->dragForce = 2.0f;
    manager->dragCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    Step();
    const float stiffness[] = {0.0f, 0.5f, 1.0f, 0.01f, 2.0f};
    const float drag[] = {2.0f, 1.5f, 1.0f, 0.4f, 0.0f};
    for (size_t i = 0; i < bones.size(); ++i) {
        EXPECT_NEAR(bones[i]->stiffnessForce, stiffness[i], 1e-5f) << "bone " << i;
        EXPECT_NEAR(bones[i]->dragForce, drag[i], 1e-5f) << "bone " << i;
    }
}

TEST_F(SpringBoneTest, ASingleCurveBoneSamplesTheCurveStart) {
    Build(1);
    bones[0]->isUseEachBoneForceSettings = false;
    manager->stiffnessForce = 1.0f;
    manager->stiffnessCurve = engine::AnimationCurve::Linear(0.0f, 0.25f, 1.0f, 1.0f);
    Step();
    EXPECT_FLOAT_EQ(bones[0]->stiffnessForce, 0.25f);
}

TEST_F(SpringBoneTest, SetScaleScalesBaseRadiiAndPutsTipsBack) {
    Build(2);
    auto* collider = character->AddComponent<BoneCollider>();
    collider->part = BoneColliderPart::UP;
    collider->radius = 0.2f;
    bones[0]->radius = 0.04f;
    Step();
    for (Bone* bone : bones) {
        bone->boneForce = {0.0f, -0.1f, 0.05f};
    }
    StepFrames(3);
    manager->SetScale(2.0f);
    manager->SetScale(2.0f);  // from the base radius, not compounding
    EXPECT_FLOAT_EQ(collider->radius, 0.4f);
    EXPECT_FLOAT_EQ(bones[0]->radius, 0.08f);
    EXPECT_FLOAT_EQ(bones[1]->radius, 0.06f);
    for (Bone* bone : bones) {
        ExpectNear(bone->currTipPos, bone->child->position());
        ExpectNear(bone->prevTipPos, bone->child->position());
    }
}

TEST_F(SpringBoneTest, WindFollowsPerlinNoiseAndStaysWhenOff) {
    Build(2);
    manager->isWindActive = true;
    manager->windVec = {0.0f, 0.0f, 0.3f};
    Step();
    Step();
    const float w = engine::PerlinNoise(engine::Time::time(), 0.01f);
    for (Bone* bone : bones) {
        ExpectNear(bone->boneForce, glm::vec3(0.0f, 0.0f, 0.3f) * w);
    }
    manager->isWindActive = false;
    StepFrames(5);
    ExpectNear(bones[1]->boneForce, glm::vec3(0.0f, 0.0f, 0.3f) * w);
}

TEST_F(SpringBoneTest, AZeroFrameTimeStepsNothing) {
    Build(1);
    Step();
    bones[0]->boneForce = {0.0f, -0.1f, 0.0f};
    Step(0.0);
    ExpectNear(bones[0]->currTipPos, {-0.5f, 0.0f, 0.0f});
    ExpectNear(bones[0]->prevTipPos, {-0.5f, 0.0f, 0.0f});
}

TEST_F(SpringBoneTest, RefreshCollectsNewBonesAtTheEndOfTheNextStepPass) {
    Build(1);
    Step();
    Node* extra = Node::Create("Extra");
    extra->transform()->SetParent(character->transform());
    Bone* added = extra->AddComponent<Bone>();
    manager->Refersh();
    EXPECT_EQ(manager->bones.size(), 1u);
    Step();
    ASSERT_EQ(manager->bones.size(), 2u);
    EXPECT_EQ(manager->bones[1].Get(), added);
    EXPECT_FALSE(manager->isRefersh);

    // A destroyed bone left in the list is skipped until the next collection.
    Node::DestroyImmediate(bones[0]->node());
    EXPECT_NO_FATAL_FAILURE(Step());
    EXPECT_EQ(manager->bones.size(), 2u);
}

}  // namespace
