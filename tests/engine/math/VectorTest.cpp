/*
 * Tests the vector helpers on inputs whose results can be worked out by hand, with most weight on
 * degenerate ones: zero vectors, opposite directions and steps longer than the way left. Exact
 * comparison is used where a function must return its target or a clean zero, and Near where
 * square roots or trigonometry round. SmoothDamp keeps its velocity in the caller's variable
 * between calls, so its test runs whole simulations and checks every frame.
 */
#include "engine/math/Vector.h"

#include <gtest/gtest.h>

#include "engine/math/Mathf.h"
#include "tests/engine/math/MathExpect.h"

namespace engine {
namespace {

using test::Near;

TEST(Vector, EqualityUsesTheSquaredDistanceThreshold) {
    // 9e-6 apart: squared 8.1e-11 < 9.99999944e-11. 1.1e-5 apart: 1.21e-10, not equal.
    EXPECT_TRUE(Approximately(glm::vec3(1, 2, 3), glm::vec3(1.000009f, 2, 3)));
    EXPECT_FALSE(Approximately(glm::vec3(1, 2, 3), glm::vec3(1.000011f, 2, 3)));
    EXPECT_TRUE(Approximately(glm::vec2(0, 0), glm::vec2(0, 9e-6f)));
    // The same squared threshold serves all sizes of vector: 2e-5 squared is 4e-10, above it.
    EXPECT_FALSE(Approximately(glm::vec4(0, 0, 0, 0), glm::vec4(0, 0, 0, 2e-5f)));
}

TEST(Vector, NormalizeGivesZeroAtOrBelowTheEpsilonLength) {
    // A length right at the epsilon already gives zero, while twice that length, below, gives a
    // full unit vector. There is no gradual range between.
    EXPECT_EQ(Normalize(glm::vec3(0.00001f, 0, 0)), glm::vec3(0.0f));
    EXPECT_EQ(Normalize(glm::vec3(0.0f)), glm::vec3(0.0f));
    EXPECT_EQ(Normalize(glm::vec2(0, 0.000005f)), glm::vec2(0.0f));
    EXPECT_TRUE(Near(Normalize(glm::vec3(0.00002f, 0, 0)), glm::vec3(1, 0, 0)));
    EXPECT_TRUE(Near(Normalize(glm::vec3(3, 0, 4)), glm::vec3(0.6f, 0, 0.8f)));
    EXPECT_TRUE(Near(Normalize(glm::vec2(0, -7)), glm::vec2(0, -1)));
}

TEST(Vector, CrossFollowsTheLeftHandedAxes) {
    // up x forward = right; forward x right = up; right x up = forward.
    EXPECT_EQ(Cross(glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)), glm::vec3(1, 0, 0));
    EXPECT_EQ(Cross(glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)), glm::vec3(0, 1, 0));
    // x cross y = z is the ordinary component formula with no sign changed. The left-handedness
    // lies only in which axes are called right, up and forward.
    EXPECT_EQ(Cross(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), glm::vec3(0, 0, 1));
}

TEST(Vector, AnglesSignedAndUnsigned) {
    EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)), 90.0f, 1e-4f);
    // Length must not matter, only direction. The cosine here is -1, the edge of what acos
    // accepts, so rounding past it would give NaN.
    EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(-2, 0, 0)), 180.0f, 1e-4f);
    // A zero vector has no direction; the angle is defined as 0, which avoids dividing by a zero
    // length.
    EXPECT_EQ(Angle(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 0.0f);
    // Yaw right (forward to right) is positive about up.
    EXPECT_NEAR(SignedAngle(glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)), -90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(glm::vec2(1, 0), glm::vec2(0, 1)), 90.0f, 1e-4f);
    // In 2D counter-clockwise is positive, so turning from +x towards -y is negative.
    EXPECT_NEAR(SignedAngle(glm::vec2(1, 0), glm::vec2(1, -1)), -45.0f, 1e-4f);
}

TEST(Vector, ProjectionReflectionAndClamping) {
    // The axis need not be a unit vector: the dot product 8 over the squared length 4 gives 2, and
    // 2 * (0, 2, 0) = (0, 4, 0).
    EXPECT_TRUE(Near(Project(glm::vec3(3, 4, 5), glm::vec3(0, 2, 0)), glm::vec3(0, 4, 0)));
    EXPECT_EQ(Project(glm::vec3(3, 4, 5), glm::vec3(0.0f)), glm::vec3(0.0f));
    EXPECT_TRUE(Near(ProjectOnPlane(glm::vec3(3, 4, 5), glm::vec3(0, 1, 0)), glm::vec3(3, 0, 5)));
    // d - 2(d.n)n with d.n = -1 adds 2 to y, turning -1 into 1.
    EXPECT_TRUE(Near(Reflect(glm::vec3(1, -1, 0), glm::vec3(0, 1, 0)), glm::vec3(1, 1, 0)));
    EXPECT_TRUE(Near(Reflect(glm::vec2(1, -1), glm::vec2(0, 1)), glm::vec2(1, 1)));
    EXPECT_TRUE(Near(ClampMagnitude(glm::vec3(0, 0, 10), 2.0f), glm::vec3(0, 0, 2)));
    EXPECT_EQ(ClampMagnitude(glm::vec3(1, 0, 0), 2.0f), glm::vec3(1, 0, 0));
    EXPECT_EQ(Scale(glm::vec3(1, 2, 3), glm::vec3(2, 3, 4)), glm::vec3(2, 6, 12));
    EXPECT_EQ(Perpendicular(glm::vec2(1, 0)), glm::vec2(0, 1));
}

TEST(Vector, MoveTowardsArrivesExactly) {
    EXPECT_TRUE(Near(MoveTowards(glm::vec3(0.0f), glm::vec3(10, 0, 0), 3.0f), glm::vec3(3, 0, 0)));
    // (1, 2, 2) has length 3, exactly the step. The strict comparison wants the target itself,
    // with no rounding left from scaling a direction.
    EXPECT_EQ(MoveTowards(glm::vec3(0.0f), glm::vec3(1, 2, 2), 3.0f), glm::vec3(1, 2, 2));
    // No distance is left, so a direction computed by dividing by it would be NaN.
    EXPECT_EQ(MoveTowards(glm::vec2(5, 5), glm::vec2(5, 5), 1.0f), glm::vec2(5, 5));
    EXPECT_EQ(Lerp(glm::vec3(0.0f), glm::vec3(2.0f), 3.0f), glm::vec3(2.0f));
    EXPECT_EQ(LerpUnclamped(glm::vec3(0.0f), glm::vec3(2.0f), 3.0f), glm::vec3(6.0f));
}

TEST(Vector, SlerpTurnsDirectionAndLerpsLength) {
    struct Case {
        glm::vec3 a, b;
        float t;
        glm::vec3 expected;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}, 0.0f, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, 1.0f, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}, 0.5f, {h, 0, h}},
        {{2, 0, 0}, {0, 0, 4}, 0.5f, {3 * h, 0, 3 * h}},  // length 2 -> 4 passes 3 half-way
        {{1, 0, 0}, {0, 0, 1}, 2.0f, {0, 0, 1}},          // clamped
        {{1, 0, 0}, {2, 0, 0}, 0.5f, {1.5f, 0, 0}},       // same direction: plain lerp
        {{0, 0, 0}, {0, 0, 2}, 0.25f, {0, 0, 0.5f}},      // zero input: plain lerp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << test::Str(c.a) << " " << test::Str(c.b) << " t " << c.t);
        EXPECT_TRUE(Near(Slerp(c.a, c.b, c.t), c.expected));
    }
    // The quarter turn is carried on past the end: t = 2 makes 180 degrees from +x.
    EXPECT_TRUE(Near(SlerpUnclamped(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), 2.0f), glm::vec3(-1, 0, 0)));
}

TEST(Vector, SlerpOfOppositeDirectionsStaysOnTheSphere) {
    glm::vec3 a(0, 0, 1);
    // Opposite vectors span no single plane, so any perpendicular half-way point is right. The
    // test therefore checks its length and its right angle to a, not a particular direction.
    glm::vec3 mid = Slerp(a, -a, 0.5f);
    EXPECT_NEAR(Magnitude(mid), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(mid, a), 0.0f, 1e-5f);
    EXPECT_TRUE(Near(Slerp(a, -a, 1.0f), -a));
}

TEST(Vector, RotateTowardsLimitsAngleAndLength) {
    // The angle limit is in radians and the length limit in units. The turn covers 45 of the 90
    // degrees, and the length goes from 1 to 1.5 on its way to 2.
    glm::vec3 turned = RotateTowards(glm::vec3(0, 0, 1), glm::vec3(2, 0, 0), 45.0f * Mathf::Deg2Rad, 0.5f);
    float h = std::sqrt(0.5f);
    EXPECT_TRUE(Near(turned, glm::vec3(h, 0, h) * 1.5f));
    // Both limits exceed what is left, 90 degrees and one unit, so the result stops at the target.
    EXPECT_TRUE(
        Near(RotateTowards(glm::vec3(0, 0, 1), glm::vec3(2, 0, 0), 10.0f, 10.0f), glm::vec3(2, 0, 0)));
    glm::vec3 fromOpposite =
        RotateTowards(glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), 90.0f * Mathf::Deg2Rad, 0.0f);
    EXPECT_NEAR(fromOpposite.z, 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(fromOpposite), 1.0f, 1e-5f);
}

TEST(Vector, SmoothDampVectorsConvergeWithoutOvershoot) {
    struct Case {
        glm::vec3 start, target;
        float smoothTime, maxSpeed, dt;
    };
    // An ordinary frame rate, a time step five times the smoothing time, and a speed cap that
    // governs most of the way. At 3 units a second, 50 units take about 17 seconds, and 3000
    // frames of 0.02 give 60.
    const Case cases[] = {
        {{0, 0, 0}, {10, -4, 2}, 0.3f, Mathf::Infinity, 1.0f / 60.0f},
        {{5, 5, 5}, {0, 0, 0}, 0.05f, Mathf::Infinity, 0.25f},
        {{0, 0, 0}, {0, 0, 50}, 1.0f, 3.0f, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Str(c.target));
        glm::vec3 value = c.start;
        glm::vec3 velocity(0.0f);
        glm::vec3 direction = c.target - c.start;
        for (int i = 0; i < 3000; ++i) {
            glm::vec3 before = value;
            value = SmoothDamp(value, c.target, velocity, c.smoothTime, c.maxSpeed, c.dt);
            // Measured along the line from start to target, the offset is negative before the
            // target and positive past it; the small allowance is for rounding.
            ASSERT_LE(glm::dot(value - c.target, direction), 1e-5f) << "passed the target at frame " << i;
            if (std::isfinite(c.maxSpeed)) {
                // The cap permits 3 * 0.02 = 0.06 units a frame, with one percent for rounding.
                ASSERT_LE(Distance(value, before), c.maxSpeed * c.dt * 1.01f);
            }
        }
        EXPECT_TRUE(Near(value, c.target, 1e-3f));
    }

    glm::vec2 velocity2(0.0f);
    glm::vec2 value2(0.0f);
    for (int i = 0; i < 600; ++i) {
        value2 = SmoothDamp(value2, glm::vec2(1, 2), velocity2, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
    }
    EXPECT_TRUE(Near(value2, glm::vec2(1, 2), 1e-3f));
}

}  // namespace
}  // namespace engine
