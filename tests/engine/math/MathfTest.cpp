/*
 * Checks the scalar helpers: rounding, wrapping, angles, interpolation, powers of two, the gamma
 * curve and damped smoothing. Plain functions are compared with worked values in tables. Smoothing
 * is stateful, since the caller's velocity feeds each following step, so those tests run many
 * frames and judge the whole path as well as the end point.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine {
namespace {

TEST(Mathf, RoundingHalvesGoToEvenAndConversionsSaturate) {
    struct Case {
        float value;
        int round;
        int floor;
        int ceil;
    };
    // Ties go to the even neighbour, so 2.5 rounds to 2 but 3.5 to 4. Values of 1e20 lie outside
    // int, where a bare cast would be undefined, so all three functions must stop at the int
    // limits.
    const Case cases[] = {
        {2.5f, 2, 2, 3},
        {3.5f, 4, 3, 4},
        {-2.5f, -2, -3, -2},
        {-0.5f, 0, -1, 0},
        {0.49f, 0, 0, 1},
        {1.51f, 2, 1, 2},
        {-1.2f, -1, -2, -1},
        {7.0f, 7, 7, 7},
        {1e20f, INT_MAX, INT_MAX, INT_MAX},
        {-1e20f, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil);
    }
    EXPECT_EQ(Mathf::RoundToInt(NAN), 0);
}

TEST(Mathf, RepeatAndPingPongWrapNegativeTimes) {
    struct Case {
        float t;
        float length;
        float repeat;
        float pingPong;
    };
    // For length 3, Repeat has period 3 and PingPong period 6. At t = 4 the first gives 4 - 3 = 1
    // and the second is on its way back at 6 - 4 = 2. At t = 3 they part: Repeat has restarted at
    // 0 while PingPong is at its peak.
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f}, {4.0f, 3.0f, 1.0f, 2.0f}, {-1.0f, 3.0f, 2.0f, 1.0f},
        {7.0f, 3.0f, 1.0f, 1.0f}, {6.0f, 3.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 0.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat);
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong);
    }
}

TEST(Mathf, AnglesTakeTheShortWayRound) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    // Half a turn is ambiguous; the positive direction is expected here.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(720.0f, 45.0f), 45.0f);
    // The result is not wrapped back below 360: 350 + 20 * 0.5 is reported as 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);  // t clamped: arrives at 350 + 20
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The step of 30 exceeds the 20 degree gap, so the target is returned as it was passed in, 10
    // and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

TEST(Mathf, InterpolationHelpers) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);  // no division by zero
    // A descending range works too: (5 - 4) / (2 - 4) is -0.5, which clamps to 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -1.0f, 3.0f), -1.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625, then scaled by the range of 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, -1.0f), 0.0f);
}

TEST(Mathf, SignApproximatelyAndPowersOfTwo) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it must count as positive; a test of the sign bit
    // would give -1.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative tolerance

    // Zero and negatives give 0, and an exact power of two is returned unchanged instead of being
    // doubled.
    const std::pair<int, int> next[] = {{0, 0}, {-5, 0}, {1, 1}, {3, 4}, {4, 4}, {5, 8}, {1025, 2048}};
    for (auto [value, expected] : next) {
        EXPECT_EQ(Mathf::NextPowerOfTwo(value), expected) << value;
    }
    // 5 is 1 away from 4 but 3 away from 8; 7 is the reverse.
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(5), 4);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(7), 8);
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(-8));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(6));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1024));
}

TEST(Mathf, GammaCurveRoundTripsAndHitsKnownPoints) {
    EXPECT_NEAR(Mathf::GammaToLinear(0.5f), 0.21404f, 1e-4f);
    EXPECT_NEAR(Mathf::LinearToGamma(0.21404f), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::GammaToLinear(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::GammaToLinear(0.0f), 0.0f);
    for (float v = 0.0f; v <= 1.0f; v += 0.05f) {
        EXPECT_NEAR(Mathf::LinearToGamma(Mathf::GammaToLinear(v)), v, 1e-5f) << v;
    }
}

// Drives a smoothing step for a number of frames and records whether it ever passed the target.
struct DampRun {
    float value;
    float velocity;
    // Stays true once set, so a brief pass beyond the target is caught even if the value later
    // settles.
    bool overshot;
    // Largest distance covered in a single frame, for comparison with maxSpeed * dt.
    float maxStep;
};

// Starts at rest and hands the same velocity variable to every step; resetting it between frames
// would lose the momentum that the smoothing relies on.
DampRun RunFloatDamp(float start, float target, float smoothTime, float maxSpeed, float dt, int frames) {
    DampRun run{start, 0.0f, false, 0.0f};
    for (int i = 0; i < frames; ++i) {
        float before = run.value;
        run.value = Mathf::SmoothDamp(run.value, target, run.velocity, smoothTime, maxSpeed, dt);
        run.maxStep = std::fmax(run.maxStep, std::fabs(run.value - before));
        // Which side counts as past the target depends on the starting side. Landing exactly on
        // the target is not an overshoot.
        if ((start < target && run.value > target) || (start > target && run.value < target)) {
            run.overshot = true;
        }
    }
    return run;
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndRespectsMaxSpeed) {
    struct Case {
        float start, target, smoothTime, maxSpeed, dt;
    };
    // The last case is limited to 5 * 0.02 = 0.1 units a frame, so covering 100 units takes at
    // least 1000 frames. The 2000 frames run below leave time to settle.
    const Case cases[] = {
        {0.0f, 10.0f, 0.3f, Mathf::Infinity, 1.0f / 60.0f},
        {10.0f, -5.0f, 0.1f, Mathf::Infinity, 1.0f / 30.0f},
        {0.0f, 1.0f, 0.05f, Mathf::Infinity, 0.5f},  // a step much longer than the smoothing time
        {0.0f, 100.0f, 1.0f, 5.0f, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " dt " << c.dt);
        DampRun run = RunFloatDamp(c.start, c.target, c.smoothTime, c.maxSpeed, c.dt, 2000);
        EXPECT_FALSE(run.overshot);
        EXPECT_NEAR(run.value, c.target, 1e-3f);
        EXPECT_NEAR(run.velocity, 0.0f, 1e-2f);
        if (std::isfinite(c.maxSpeed)) {
            // The extra 1 percent absorbs float rounding in the subtraction of successive values.
            EXPECT_LE(run.maxStep, c.maxSpeed * c.dt * 1.01f);
        }
    }
}

TEST(Mathf, SmoothDampKnownFirstStepAndZeroDeltaTime) {
    // omega = 2 / 0.5 = 4, x = 0.4, exp = 1 / (1 + 0.4 + 0.0768 + 0.01504)
    float velocity = 0.0f;
    float value = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.5f, Mathf::Infinity, 0.1f);
    // The sum is 1.49184, so exp is about 0.6703. The value becomes 1 - 1.4 * 0.6703, about
    // 0.0616, and the velocity 1.6 * 0.6703, about 1.0725.
    float exp = 1.0f / (1.0f + 0.4f + 0.48f * 0.16f + 0.235f * 0.064f);
    EXPECT_NEAR(value, 1.0f + (-1.0f - 0.4f) * exp + 0.0f, 1e-5f);  // target + (change + temp) * exp
    EXPECT_NEAR(velocity, (0.0f + 4.0f * 0.4f) * exp, 1e-5f);

    // With no time elapsed both the value and the incoming velocity must come back unchanged, so a
    // paused frame does not disturb the motion.
    float still = 2.0f;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(3.0f, 5.0f, still, 0.5f, Mathf::Infinity, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(still, 2.0f);
}

TEST(Mathf, SmoothDampAngleCrossesZeroTheShortWay) {
    float velocity = 0.0f;
    float angle = 350.0f;
    float previous = angle;
    for (int i = 0; i < 600; ++i) {
        angle = Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        EXPECT_GE(angle, previous - 1e-4f);  // only ever increases: 350 -> 370, never back through 180
        previous = angle;
    }
    // The angle was left to run on to about 370, so it is wrapped before being compared with the
    // target of 10.
    EXPECT_NEAR(Mathf::Repeat(angle, 360.0f), 10.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
