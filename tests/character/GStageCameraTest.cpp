// The stage camera's yaw through the real frame loop, steered by scripted gyroscope input.
#include "character/GStageCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test starts with a fresh rig whose name is the one the refusal warning quotes, pitched 15
// degrees so that a turn which disturbs the pitch shows up.
class GStageCameraTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        rig = engine::Node::Create("StageCamera");
        rig->transform()->SetLocalEulerAngles({15.0f, 0.0f, 0.0f});
        camera = rig->AddComponent<GStageCamera>();
    }

    float Yaw() const {
        // The Euler yaw is folded to a signed angle, so a left turn read as 350 comes back as -10.
        const float yaw = engine::QuatToEuler(rig->transform()->localRotation()).y;
        return yaw > 180.0f ? yaw - 360.0f : yaw;
    }

    static void Gyro(float rateY) {
        // The yaw runs against the sign of the rate: the tests count on -30 giving +3 degrees a
        // frame.
        engine::Gyroscope reading;
        reading.enabled = true;
        reading.rotationRateUnbiased = {0.0f, rateY, 0.0f};
        engine::Input::SimulateGyro(reading);
    }

    engine::Node* rig = nullptr;
    GStageCamera* camera = nullptr;
};

TEST_F(GStageCameraTest, LookRightApproachesFivePercentAFrameAtSixtyFps) {
    camera->LookRight();
    Step();
    // A frame covers a twentieth of what is left: 0.5 of 10 degrees, then 0.475 of the remaining
    // 9.5.
    EXPECT_NEAR(Yaw(), 10.0f * 0.05f, 0.01f);
    Step();
    EXPECT_NEAR(Yaw(), 0.5f + 9.5f * 0.05f, 0.01f);
    // After 300 frames about 2e-7 of the gap is left (0.95 to the power 300), far inside the
    // tolerance.
    StepFrames(300);
    EXPECT_NEAR(Yaw(), 10.0f, 0.01f);
    // The rig's own pitch stays while it turns.
    EXPECT_NEAR(engine::QuatToEuler(rig->transform()->localRotation()).x, 15.0f, 0.01f);

    camera->LookLeft();
    StepFrames(300);
    EXPECT_NEAR(Yaw(), -10.0f, 0.01f);
    camera->LookCenter();
    StepFrames(300);
    EXPECT_NEAR(Yaw(), 0.0f, 0.01f);
}

TEST_F(GStageCameraTest, GyroRateIsAddedPerFrameAndClamped) {
    EXPECT_TRUE(engine::Input::gyro().enabled);  // switched on at creation off the authoring tool
    Gyro(-30.0f);                                // +3 degrees a frame
    Step();
    EXPECT_FLOAT_EQ(camera->curRot, 0.0f);  // steering is off until StartGyro
    camera->StartGyro();
    Step();
    EXPECT_FLOAT_EQ(camera->curRot, 3.0f);
    // Unclamped, ten more frames would reach 33.
    StepFrames(10);
    EXPECT_FLOAT_EQ(camera->curRot, 10.0f);
    camera->StopGyro();
    // If the gyro still steered, this rate would pull curRot down by 30 degrees.
    Gyro(300.0f);
    Step();
    EXPECT_FLOAT_EQ(camera->curRot, 10.0f);
}

TEST_F(GStageCameraTest, ScriptedAnglesAreNotClampedUntilTheGyroSteers) {
    camera->SetRotation(45.0f);
    StepFrames(400);
    EXPECT_NEAR(Yaw(), 45.0f, 0.01f);
    // A zero rate adds nothing, so the drop from 45 to 10 comes from the clamp alone.
    Gyro(0.0f);
    camera->StartGyro();
    Step();
    EXPECT_FLOAT_EQ(camera->curRot, 10.0f);
}

TEST_F(GStageCameraTest, YawsAndReadingsThatAreNotFiniteLeaveTheRigTurnedAsItWas) {
    camera->SetRotation(5.0f);
    StepFrames(60);
    const glm::quat turned = rig->transform()->localRotation();
    engine::ScopedLogCapture log;
    camera->SetRotation(NAN);
    EXPECT_TRUE(
        log->Contains(engine::LogLevel::Warning, "GStageCamera.SetRotation(nan) on 'StageCamera' refused"));
    camera->StartGyro();
    Gyro(INFINITY);
    StepFrames(3);
    EXPECT_FLOAT_EQ(camera->curRot, 5.0f);
    camera->StopGyro();
    // LookRight takes its target from maxRot, so the wanted yaw turns NaN without going through
    // SetRotation. Three frames meet it, but the warning must come once.
    camera->maxRot = NAN;
    camera->LookRight();
    const glm::quat before = rig->transform()->localRotation();
    StepFrames(3);
    EXPECT_EQ(log->Count("the wanted yaw nan is not a finite number; the rig keeps its rotation"), 1u);
    EXPECT_EQ(rig->transform()->localRotation(), before);
    // A finite target sets the rig moving again: two frames take the yaw from about 4.8 to 4.3
    // degrees, away from the saved pose.
    camera->LookCenter();
    StepFrames(2);
    EXPECT_FALSE(engine::SameRotation(turned, rig->transform()->localRotation()));
}

TEST_F(GStageCameraTest, TheAuthoringToolSwitchesTheGyroscopeOff) {
    const engine::Platform saved = engine::Platform::Current();
    engine::Platform editor = saved;
    editor.kind = engine::PlatformKind::WindowsEditor;
    // The camera looks at the platform when it is created, so the swap has to surround
    // AddComponent.
    engine::Platform::SetCurrent(editor);
    // Set to true first, so that false afterwards comes from the new camera.
    engine::Input::gyro().enabled = true;
    auto* inTool = engine::Node::Create("ToolCamera")->AddComponent<GStageCamera>();
    engine::Platform::SetCurrent(saved);
    EXPECT_FALSE(engine::Input::gyro().enabled);
    inTool->StartGyro();
    // 30 is past the 10 degree limit on purpose: a steering gyro would clamp it in the next step.
    inTool->SetRotation(30.0f);
    Step();
    EXPECT_FLOAT_EQ(inTool->curRot, 30.0f);
}

}  // namespace
