/*
 * Steps the runtime by chosen amounts and checks the clocks that result: scaled, unscaled, fixed
 * and real time. The fixture supplies Step, which runs one frame with the given delta, so the
 * expected sums are exact up to rounding. The later tests cover scene loads, an injected clock and
 * the return to defaults on reset.
 */
#include "engine/core/Time.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine::test {
namespace {

using TimeTest = EngineFixture;

TEST_F(TimeTest, ScaledAndUnscaledTimeAdvanceSeparately) {
    Step(0.1);
    Time::SetTimeScale(0.5f);
    Step(0.1);
    Time::SetTimeScale(0.0f);
    Step(0.1);
    EXPECT_EQ(Time::frameCount(), 3);
    // The scale applies to each frame as it runs: 0.1 * 1 + 0.1 * 0.5 + 0.1 * 0 = 0.15, while
    // unscaled time gets the full 0.3.
    EXPECT_NEAR(Time::timeAsDouble(), 0.15, 1e-9);
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), 0.3, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // The built-in clock follows the frames, so real time is exact too.
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), 0.3, 1e-9);
}

TEST_F(TimeTest, AStallIsClampedForScaledTimeOnly) {
    Step(5.0);
    // The scaled delta is capped at a third of a second so that a long stall cannot trigger a
    // flood of fixed steps. At 0.02 s each, 16 steps make the 0.32 below.
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.0f);
    // 1/3 s of scaled time holds 16 whole fixed steps.
    EXPECT_NEAR(Time::fixedTimeAsDouble(), 0.32, 1e-9);
}

TEST_F(TimeTest, BadDeltasCountAsZero) {
    // The frames still count, but their deltas must not reach the totals: once a NaN or infinity
    // is added, a sum never becomes finite again.
    Step(-1.0);
    Step(std::numeric_limits<double>::quiet_NaN());
    Step(std::numeric_limits<double>::infinity());
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(Time::timeAsDouble(), 0.0);
}

TEST_F(TimeTest, TimeSinceLevelLoadRestartsOnSingleLoads) {
    // Accepting each scene lets the loads below succeed without any scene data.
    SceneManager::SetSceneProvider([](Scene&) { return true; });
    Step(0.25);
    Step(0.25);
    SceneManager::LoadScene("level", LoadSceneMode::Additive);
    // An additive load leaves the timer running, so both steps count: 0.25 + 0.25 = 0.5. After the
    // single load only the last step does.
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.5, 1e-6);
    SceneManager::LoadScene("level2");
    Step(0.25);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.25, 1e-6);
}

TEST_F(TimeTest, InjectedClockDrivesRealtimeAndStepRealtime) {
    auto clock = std::make_shared<ManualClock>();
    clock->Set(100.0);
    const double before = Time::realtimeSinceStartupAsDouble();
    Runtime::SetClock(clock);
    EXPECT_EQ(Runtime::manualClock(), nullptr);
    // The new clock reads 100, yet real time carries on from its old value: a clock's reading at
    // injection becomes the base, and only its later progress counts.
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), before, 1e-9);
    Runtime::StepRealtime();  // first frame: zero delta
    clock->Advance(0.04);
    Runtime::StepRealtime();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.04, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), before + 0.04, 1e-9);
    Step(1.0);  // an injected clock is not advanced by Step
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), before + 0.04, 1e-9);
}

TEST_F(TimeTest, ResetRestoresSettings) {
    Time::SetTimeScale(2.0f);
    Time::SetFixedDeltaTime(0.05f);
    Application::SetTargetFrameRate(30);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    Screen::SetResolution(640, 480);
    Step(1.0);
    EXPECT_NEAR(Runtime::TargetFrameInterval(), 1.0 / 30.0, 1e-12);
    Runtime::Reset();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_NEAR(Time::fixedDeltaTime(), 0.02f, 1e-9);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    // With the target rate back at -1 there is no frame interval to keep, which reads as 0.
    EXPECT_EQ(Runtime::TargetFrameInterval(), 0.0);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Time::realtimeSinceStartupAsDouble(), 0.0);
}

}  // namespace
}  // namespace engine::test
