/*
 * Steps a TvGameCamera frame by frame and checks the position, angles, blur and shake it produces.
 * The component sits on a rig node that eases towards the subject's position plus a framing's
 * offset; the camera and its blur effect are on a child node, which a shake can move without
 * disturbing the rig. Applying a framing starts a move, which lasts until moving() and rotating()
 * turn false and then gives way to a steady follow. Time scale and the random generator are
 * process-wide, so the fixture restores the one and seeds the other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cinematics/TvGameCamera.h"
#include "effects/MotionBlurEffects.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

using engine::Node;

// The defaults give a framing that covers 0.3 of the remaining way per frame and asks for no blur.
CameraPosCfg Framing(glm::vec3 offset, glm::vec3 euler, float t = 0.3f, float blurTime = 0.0f) {
    CameraPosCfg framing;
    framing.offset = offset;
    framing.euler = euler;
    framing.t = t;
    framing.blurTime = blurTime;
    return framing;
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A rig following a subject at the origin, its camera (with the motion blur) one node below.
class TvGameCameraTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Shake offsets are random; a fixed seed gives each run the same ones.
        engine::Random::Global().InitState(11);
        subject = Node::Create("Subject");
        Node* rig = Node::Create("FollowRig");
        lens = Node::Create("Lens");
        lens->transform()->SetParent(rig->transform(), false);
        lens->AddComponent<engine::Camera>();
        blur = lens->AddComponent<MotionBlurEffects>();
        gameCamera = rig->AddComponent<TvGameCamera>();
        gameCamera->target = subject;
    }
    void TearDown() override {
        // One test stops time, and a scale left at 0 would freeze the moves in later tests.
        engine::Time::SetTimeScale(1.0f);
        EngineFixture::TearDown();
    }
    engine::Transform* rig() const { return gameCamera->transform(); }

    Node* subject = nullptr;
    Node* lens = nullptr;
    MotionBlurEffects* blur = nullptr;
    TvGameCamera* gameCamera = nullptr;
};

TEST_F(TvGameCameraTest, EasesToTheFramingByItsFactorPerFrameThenFollowsByATenth) {
    gameCamera->cameraConfigs = {Framing({0, 0, -10}, {0, 0, 0}, 0.5f)};
    Step();  // Start applies framing 0; the first update halves the way
    ExpectNear(rig()->position(), {0, 0, -5});
    StepFrames(7);
    // Eight halvings leave 10 * 0.5^8 = 0.039, already under 0.05. moving() is still true because
    // arrival is judged on the distance before a frame's step, and frame 8 began 0.078 away.
    EXPECT_NEAR(rig()->position().z, -10.0f + 10.0f * std::pow(0.5f, 8.0f), 1e-4f);
    EXPECT_TRUE(gameCamera->moving());
    StepFrames(2);  // within 0.05 of the goal: arrived, one more eased step
    EXPECT_FALSE(gameCamera->moving());

    // Following: a tenth of the way per frame whatever the framing's factor.
    rig()->SetPosition({0, 0, -10});
    // The goal is now 1 away in x, so a tenth gives 0.1; the framing's own factor would give 0.5.
    subject->transform()->SetPosition({1, 0, 0});
    Step();
    ExpectNear(rig()->position(), {0.1f, 0, -10});
}

TEST_F(TvGameCameraTest, AFrozenGameFreezesAMoveButNotTheFollow) {
    gameCamera->cameraConfigs = {Framing({0, 0, -10}, {0, 0, 0}), Framing({0, 5, 0}, {0, 0, 0})};
    Step();
    // Puts the rig exactly on framing 0, so that the freeze is tested from a known place.
    gameCamera->Complete();
    engine::Time::SetTimeScale(0.0f);
    gameCamera->SetIndex(1);
    StepFrames(5);
    ExpectNear(rig()->position(), {0, 0, -10});
    EXPECT_TRUE(gameCamera->moving());

    gameCamera->Complete();
    ExpectNear(rig()->position(), {0, 5, 0});
    subject->transform()->SetPosition({0, 0, 1});
    Step();
    ExpectNear(rig()->position(), {0, 5, 0.1f});
}

TEST_F(TvGameCameraTest, TurnsByTheEngineReportedAnglesAndLandsExactly) {
    rig()->SetLocalEulerAngles({0, 350, 0});
    // The zero offset and the subject at the origin keep the rig in place, which leaves only the
    // turn to test.
    gameCamera->cameraConfigs = {Framing({0, 0, 0}, {0, 10, 0}, 0.5f)};
    // As plain numbers 350 and 10 are 340 apart, so the first half step goes to 350 - 170 = 180.
    // The short way, 20 degrees, would give 0.
    Step();
    // From 350 towards 10 the long way round: through 180, not across 0.
    EXPECT_NEAR(rig()->localEulerAngles().y, 180.0f, 1e-3f);
    StepFrames(9);  // 340 / 2^10 degrees to go
    EXPECT_TRUE(gameCamera->rotating());
    StepFrames(4);
    EXPECT_FALSE(gameCamera->rotating());
    // Fourteen halvings alone would leave 340 / 2^14 = 0.02 degrees, far above the tolerance of
    // 1e-4, so the turn has to end by snapping to its goal.
    ExpectNear(rig()->localEulerAngles(), {0, 10, 0});
}

TEST_F(TvGameCameraTest, EditIndexAppliesInTheNextFrameAndSetIndexLeavesItAlone) {
    gameCamera->cameraConfigs = {Framing({0, 0, -10}, {}), Framing({0, 3, 0}, {}, 0.2f),
                                 Framing({4, 0, 0}, {})};
    Step();
    gameCamera->SetIndex(2);
    Step();  // editIndex is still 0, as remembered: no change back
    ExpectNear(gameCamera->wantedOffset(), {4, 0, 0});
    // This differs from the remembered 0, so the next update applies framing 1, its factor 0.2
    // included.
    gameCamera->editIndex = 1;
    Step();
    ExpectNear(gameCamera->wantedOffset(), {0, 3, 0});
    EXPECT_FLOAT_EQ(gameCamera->m_t(), 0.2f);
    gameCamera->SetOffset({9, 9, 9});
    // editIndex has not changed since, so it is refresh alone that applies framing 1 again and
    // discards the offset set by hand. The update clears the flag, so one request acts once.
    gameCamera->refresh = true;
    Step();
    ExpectNear(gameCamera->wantedOffset(), {0, 3, 0});
    EXPECT_FALSE(gameCamera->refresh);
    // Valid indices are 0 to 2; one below and one above must leave the wanted offset as it was.
    for (int outside : {-1, 3}) {
        gameCamera->SetIndex(outside);
        ExpectNear(gameCamera->wantedOffset(), {0, 3, 0});
    }
}

TEST_F(TvGameCameraTest, NothingMovesWithoutATargetOrWhileNotFollowing) {
    gameCamera->cameraConfigs = {Framing({0, 0, -10}, {30, 0, 0})};
    // The first pass has a subject but does not follow, the second follows but has no subject. The
    // framing's offset and pitch are not zero, so even one eased step would show.
    for (bool follow : {false, true}) {
        gameCamera->startFollow = follow;
        gameCamera->target = follow ? nullptr : subject;
        StepFrames(3);
        EXPECT_EQ(rig()->position(), glm::vec3(0.0f));
        EXPECT_EQ(rig()->localEulerAngles(), glm::vec3(0.0f));
    }
}

TEST_F(TvGameCameraTest, CompleteJumpsToTheFramingAndEndsTheBlur) {
    gameCamera->cameraConfigs = {Framing({2, 1, -6}, {20, 45, 0})};
    Step();
    // The blur has two seconds to run and no frame follows, so only Complete can end it here.
    gameCamera->SetBlur(0.05f, 2.0f);
    EXPECT_TRUE(blur->startBlur);
    gameCamera->Complete();
    ExpectNear(rig()->position(), {2, 1, -6});
    ExpectNear(rig()->localEulerAngles(), {20, 45, 0});
    EXPECT_FALSE(gameCamera->moving());
    EXPECT_FALSE(gameCamera->rotating());
    EXPECT_FALSE(blur->startBlur);
}

TEST_F(TvGameCameraTest, TheFirstFramingsBlurSurvivesTheEffectStartingAfterTheRig) {
    // As a template builds it: the rig's component first, the camera's effects below it after.
    Node* rig = Node::Create("TemplateRig");
    auto* templateCamera = rig->AddComponent<TvGameCamera>();
    templateCamera->target = subject;
    templateCamera->cameraConfigs = {Framing({0, 0, -10}, {}, 0.3f, 0.5f)};
    Node* templateLens = Node::Create("TemplateLens");
    templateLens->transform()->SetParent(rig->transform(), false);
    templateLens->AddComponent<engine::Camera>();
    auto* templateBlur = templateLens->AddComponent<MotionBlurEffects>();
    Step();
    EXPECT_TRUE(templateBlur->startBlur);
}

TEST_F(TvGameCameraTest, BlurEasesToItsIntensityForItsTimeAndNoTimeMeansOff) {
    gameCamera->cameraConfigs = {Framing({0, 0, -10}, {}, 0.5f)};
    Step();
    gameCamera->SetBlur(0.08f, 0.5f);
    EXPECT_TRUE(blur->startBlur);
    EXPECT_EQ(blur->Intensity, 0.0f);
    // Each frame covers half the remaining way to 0.08: first 0.04, then 0.04 + 0.02 = 0.06.
    Step(0.1);
    EXPECT_NEAR(blur->Intensity, 0.04f, 1e-6f);
    Step(0.1);
    EXPECT_NEAR(blur->Intensity, 0.06f, 1e-6f);
    // These make five frames of 0.1 s in all, and the blur is still on; the sixth ends it.
    StepFrames(3, 0.1);
    EXPECT_TRUE(blur->startBlur);
    Step(0.1);  // 0.5 s used up
    EXPECT_FALSE(blur->startBlur);

    gameCamera->SetBlur(0.03f, 2.0f);
    // A zero time ends a running blur at once, without waiting for a frame.
    gameCamera->SetBlur(0.03f, 0.0f);
    EXPECT_FALSE(blur->startBlur);
}

TEST_F(TvGameCameraTest, ShakeMovesTheCameraNodeOnlyAlongItsDirectionThenPutsItBack) {
    gameCamera->cameraConfigs = {Framing({0, 0, -10}, {})};
    Step();
    struct Case {
        int dir;  // -1: the two-argument form
        bool across, upDown;
    };
    // The two-argument form has to behave like DIR_VERTICAL.
    for (const Case& c :
         {Case{-1, false, true}, Case{TvGameCamera::DIR_VERTICAL, false, true},
          Case{TvGameCamera::DIR_HORIZON, true, false}, Case{TvGameCamera::DIR_ALL, true, true}}) {
        if (c.dir < 0) {
            gameCamera->SetShake(1.0f, 0.5f);
        } else {
            gameCamera->SetShake(1.0f, 0.5f, c.dir);
        }
        bool movedAcross = false;
        bool movedUpDown = false;
        // Nine frames cover 0.9 of the shake's 1 second. Movement along the chosen direction has
        // to show in at least one of them, while the other axis must stay at exactly zero in all
        // nine.
        for (int frame = 0; frame < 9; ++frame) {
            Step(0.1);
            glm::vec3 p = lens->transform()->localPosition();
            EXPECT_LE(std::abs(p.x), 0.5f);
            EXPECT_LE(std::abs(p.y), 0.5f);
            EXPECT_EQ(p.z, 0.0f);
            movedAcross |= p.x != 0.0f;
            movedUpDown |= p.y != 0.0f;
        }
        EXPECT_EQ(movedAcross, c.across) << c.dir;
        EXPECT_EQ(movedUpDown, c.upDown) << c.dir;
        StepFrames(2, 0.1);  // the second is used up: back in place
        EXPECT_EQ(lens->transform()->localPosition(), glm::vec3(0.0f)) << c.dir;
    }
}

}  // namespace
