/*
 * Checks the rotation conventions and the functions built on them. The handedness and Euler order
 * tests fix what an angle means, and later tests use EulerToQuat to build their expected
 * rotations, so a failure there can make others fail too. Since q and -q describe one rotation,
 * results are mostly compared by the angle between them or by what they do to a vector, not by
 * component.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "tests/engine/math/MathExpect.h"

namespace engine {
namespace {

using test::Near;
using test::SameRotationWithin;

// The axis convention of the whole file: x right, y up, z forward.
const glm::vec3 kRight(1, 0, 0);
const glm::vec3 kUp(0, 1, 0);
const glm::vec3 kForward(0, 0, 1);

TEST(Quaternion, HandednessOfPositiveRotations) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 input;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, kForward, kRight},  // yaw right
        {{90, 0, 0}, kForward, -kUp},    // pitch down
        {{0, 0, 90}, kRight, kUp},       // roll: right wing up
        {{0, 90, 0}, kRight, -kForward}, {{90, 0, 0}, kUp, kForward}, {{0, 0, 90}, kUp, -kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Str(c.euler) + " on " + test::Str(c.input));
        // The glm operator and the engine's Rotate are held to the same result, so callers can use
        // either.
        EXPECT_TRUE(Near(EulerToQuat(c.euler) * c.input, c.expected));
        EXPECT_TRUE(Near(Rotate(EulerToQuat(c.euler), c.input), c.expected));
    }
    EXPECT_TRUE(Near(AngleAxis(90.0f, kUp) * kForward, kRight));
}

TEST(Quaternion, EulerOrderIsRollThenPitchThenYaw) {
    glm::vec3 euler(30, 45, 60);
    // The rightmost factor acts on a vector first, so this product rolls, then pitches, then yaws.
    // Reordering the factors gives a different rotation for these angles.
    glm::quat composed = AngleAxis(euler.y, kUp) * AngleAxis(euler.x, kRight) * AngleAxis(euler.z, kForward);
    EXPECT_TRUE(SameRotationWithin(EulerToQuat(euler), composed, 1e-3f));
    // Pitch 90 then yaw 90: forward first points down, and the yaw about world up keeps it down.
    EXPECT_TRUE(Near(EulerToQuat(glm::vec3(90, 90, 0)) * kForward, -kUp));
    // Roll 90 then yaw 90: right goes to up, yaw leaves up alone.
    EXPECT_TRUE(Near(EulerToQuat(glm::vec3(0, 90, 90)) * kRight, kUp));
}

TEST(Quaternion, EulerReportedInZeroTo360) {
    struct Case {
        glm::vec3 in;
        glm::vec3 reported;
    };
    // Reported angles are wrapped into one turn: -90 becomes 270 and 370 becomes 10.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 90, 0}, {0, 90, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, -45}, {0, 0, 315}},
        {{0, 370, 0}, {0, 10, 0}},
        {{350, 350, 350}, {350, 350, 350}},
        {{0, 180, 0}, {0, 180, 0}},
        // Pitch beyond 90 is reported as the equivalent with pitch in range and yaw/roll turned.
        {{120, 0, 0}, {60, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Str(c.in));
        glm::vec3 e = QuatToEuler(EulerToQuat(c.in));
        EXPECT_TRUE(Near(e, c.reported, 1e-3f)) << test::Str(e);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The upper bound is strict: a full turn has to read 0, including when a tiny negative
            // angle is wrapped and rounds up to 360.
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

// At a pitch of 90 or -90, yaw and roll turn about the same axis, so many angle triples describe
// one rotation. The reported angles may therefore differ from the input, and the test compares the
// rebuilt rotation instead.
TEST(Quaternion, EulerRoundTripKeepsTheRotationIncludingGimbalCases) {
    const glm::vec3 cases[] = {
        {90, 0, 0},        {-90, 0, 0},
        {90, 30, 0},       {90, 0, 30},
        {90, 45, 60},      {-90, 10, -70},
        {89.999f, 20, 40}, {89.9f, 200, 5},
        {270, 123, 45},    {45, 135, 225},
        {0.001f, 0, 0},    {180, 0, 0},
        {0, 0, 180},       {-0.0001f, 359.9999f, 0.0001f},
    };
    for (const glm::vec3& euler : cases) {
        SCOPED_TRACE(test::Str(euler));
        glm::quat q = EulerToQuat(euler);
        glm::vec3 reported = QuatToEuler(q);
        EXPECT_TRUE(SameRotationWithin(EulerToQuat(reported), q, 0.02f)) << test::Str(reported);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(reported[i], 0.0f);
            EXPECT_LT(reported[i], 360.0f);
        }
    }
    // Straight down: everything but pitch is reported as yaw.
    glm::vec3 down = QuatToEuler(EulerToQuat(glm::vec3(90, 30, 20)));
    EXPECT_NEAR(down.x, 90.0f, 1e-2f);
    // With pitch at 90, a roll of 20 undoes 20 of the 30 degrees of yaw, so the same rotation can
    // be written as yaw 10 with roll 0.
    EXPECT_EQ(down.z, 0.0f);
}

TEST(Quaternion, EulerRoundTripOverRandomRotations) {
    // Built from a constant so that a failure can be repeated; the failing quaternion is printed
    // as well.
    Random random(7);
    for (int i = 0; i < 500; ++i) {
        glm::quat q = random.rotation();
        EXPECT_TRUE(SameRotationWithin(EulerToQuat(QuatToEuler(q)), q, 0.01f)) << test::Str(q);
    }
}

TEST(Quaternion, LookRotationPointsForwardWithUpInPlane) {
    glm::quat q = LookRotation(kRight);
    EXPECT_TRUE(Near(q * kForward, kRight));
    EXPECT_TRUE(Near(q * kUp, kUp));
    EXPECT_TRUE(SameRotationWithin(q, EulerToQuat(glm::vec3(0, 90, 0))));

    // Up tilted towards +x: the rotation keeps forward and rolls its up into the given plane.
    glm::quat rolled = LookRotation(kForward, glm::vec3(1, 1, 0));
    EXPECT_TRUE(Near(rolled * kForward, kForward));
    float h = std::sqrt(0.5f);
    // The requested up is already perpendicular to forward, so it is only normalised: (1, 1, 0)
    // becomes (h, h, 0).
    EXPECT_TRUE(Near(rolled * kUp, glm::vec3(h, h, 0)));

    // Looking down at 45 degrees with world up: pitch 45, no roll.
    glm::quat down = LookRotation(glm::vec3(0, -1, 1));
    EXPECT_TRUE(Near(QuatToEuler(down), glm::vec3(45, 0, 0), 1e-3f));

    // A zero vector gives no direction to face, and the expected answer is no rotation.
    EXPECT_TRUE(SameRotationWithin(LookRotation(glm::vec3(0.0f)), QuaternionIdentity()));
    // Forward along up: still faces forward.
    EXPECT_TRUE(Near(LookRotation(kUp, kUp) * kForward, kUp));
    EXPECT_TRUE(Near(LookRotation(glm::vec3(0, 0, 5)) * kForward, kForward));
    EXPECT_TRUE(Near(LookRotation(-kForward) * kForward, -kForward));
}

TEST(Quaternion, FromToRotationShortestArcAndOpposites) {
    struct Case {
        glm::vec3 from, to;
    };
    // Opposite vectors have a zero cross product, so the rotation axis must be chosen some other
    // way, and any perpendicular one will do. That is why the loop checks the length, the
    // destination and the angle but not the quaternion itself. Inputs need not be unit length.
    const Case cases[] = {
        {kForward, kRight},          {kForward, -kForward},     {kUp, -kUp},
        {kRight, -kRight},           {{1, 2, 3}, {-1, -2, -3}}, {{1, 2, 3}, {3, 1, -2}},
        {kForward, kForward * 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Str(c.from) + " -> " + test::Str(c.to));
        glm::quat q = FromToRotation(c.from, c.to);
        EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * Normalize(c.from), Normalize(c.to)));
        // Shortest arc: the turn is exactly the angle between the vectors.
        EXPECT_NEAR(Angle(q, QuaternionIdentity()), Angle(c.from, c.to), 1e-2f);
    }
    EXPECT_TRUE(SameRotationWithin(FromToRotation(glm::vec3(0.0f), kUp), QuaternionIdentity()));
}

TEST(Quaternion, SlerpEndpointsMidpointAndShortWay) {
    glm::quat a = QuaternionIdentity();
    glm::quat b = EulerToQuat(glm::vec3(0, 90, 0));
    EXPECT_TRUE(SameRotationWithin(Slerp(a, b, 0.0f), a));
    EXPECT_TRUE(SameRotationWithin(Slerp(a, b, 1.0f), b));
    // Slerp moves at a constant angular rate, so a factor of 0.5 gives 45 of the 90 degrees and
    // 0.25 gives 22.5.
    EXPECT_TRUE(SameRotationWithin(Slerp(a, b, 0.5f), EulerToQuat(glm::vec3(0, 45, 0))));
    EXPECT_TRUE(SameRotationWithin(Slerp(a, b, 0.25f), EulerToQuat(glm::vec3(0, 22.5f, 0))));
    EXPECT_TRUE(SameRotationWithin(Slerp(a, b, 7.0f), b));  // clamped
    EXPECT_TRUE(SameRotationWithin(SlerpUnclamped(a, b, 2.0f), EulerToQuat(glm::vec3(0, 180, 0))));
    // -b is the same rotation; the interpolation must not take the long way round.
    EXPECT_TRUE(SameRotationWithin(Slerp(a, -b, 0.5f), EulerToQuat(glm::vec3(0, 45, 0))));
    // 350 to 10 degrees of yaw crosses 0.
    EXPECT_TRUE(
        SameRotationWithin(Slerp(EulerToQuat(glm::vec3(0, 350, 0)), EulerToQuat(glm::vec3(0, 10, 0)), 0.5f),
                           QuaternionIdentity()));
    // Nearly equal inputs do not divide by a vanishing sine.
    glm::quat tiny = EulerToQuat(glm::vec3(0, 0.0001f, 0));
    glm::quat mid = Slerp(a, tiny, 0.5f);
    // This is the check that matters for tiny angles: a division of zero by zero would put NaN
    // into the components.
    EXPECT_TRUE(std::isfinite(mid.w));
    EXPECT_TRUE(SameRotationWithin(mid, a));
}

TEST(Quaternion, LerpNormalizesAndTakesTheShortWay) {
    glm::quat a = QuaternionIdentity();
    glm::quat b = EulerToQuat(glm::vec3(0, 90, 0));
    glm::quat mid = Lerp(a, -b, 0.5f);
    // Dot with itself is the squared length. The plain midpoint of these two quaternions, once
    // signs agree, has a length of about 0.924, so this fails if the result is not normalised.
    EXPECT_NEAR(Dot(mid, mid), 1.0f, 1e-5f);
    EXPECT_TRUE(SameRotationWithin(mid, EulerToQuat(glm::vec3(0, 45, 0))));
    EXPECT_TRUE(SameRotationWithin(Lerp(a, b, 1.0f), b));
}

TEST(Quaternion, RotateTowardsAngleInverseAndAngleAxis) {
    glm::quat from = QuaternionIdentity();
    glm::quat to = EulerToQuat(glm::vec3(0, 90, 0));
    EXPECT_NEAR(Angle(from, to), 90.0f, 1e-3f);
    // Negating one side must not change the angle; without taking the absolute dot product this
    // would read 270.
    EXPECT_NEAR(Angle(from, -to), 90.0f, 1e-3f);
    // Exact zero is required, although rounding can leave the dot product of a quaternion with
    // itself slightly off 1.
    EXPECT_EQ(Angle(to, to), 0.0f);
    EXPECT_TRUE(SameRotationWithin(RotateTowards(from, to, 30.0f), EulerToQuat(glm::vec3(0, 30, 0))));
    // The step exceeds the 90 degrees between the two, so the turn stops at the target instead of
    // passing it.
    EXPECT_TRUE(SameRotationWithin(RotateTowards(from, to, 200.0f), to));

    glm::quat q = EulerToQuat(glm::vec3(20, 70, -10));
    EXPECT_TRUE(SameRotationWithin(q * Inverse(q), QuaternionIdentity()));
    EXPECT_TRUE(Near(Inverse(q) * (q * glm::vec3(1, 2, 3)), glm::vec3(1, 2, 3), 1e-4f));

    float angle = 0.0f;
    glm::vec3 axis(0.0f);
    // The axis has length 2 on purpose: it has to be normalised going in, and comes back as a unit
    // vector.
    ToAngleAxis(AngleAxis(120.0f, glm::vec3(0, 0, 2)), angle, axis);
    EXPECT_NEAR(angle, 120.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, kForward));
    ToAngleAxis(QuaternionIdentity(), angle, axis);
    EXPECT_EQ(angle, 0.0f);
    // No rotation has no axis of its own, so x is returned as a usable unit vector in place of a
    // zero or NaN one.
    EXPECT_EQ(axis, kRight);
    EXPECT_TRUE(SameRotationWithin(AngleAxis(45.0f, glm::vec3(0.0f)), QuaternionIdentity()));
}

TEST(Quaternion, EqualityByDotProduct) {
    glm::quat q = EulerToQuat(glm::vec3(10, 20, 30));
    EXPECT_TRUE(Approximately(q, q));
    // The dot product is the cosine of half the angle between the rotations. For 0.01 degrees it
    // cannot be told from 1 in float, while 1 degree gives about 0.99996, which must already count
    // as different.
    EXPECT_TRUE(Approximately(q, EulerToQuat(glm::vec3(10, 20, 30.01f))));
    EXPECT_FALSE(Approximately(q, EulerToQuat(glm::vec3(10, 20, 31))));
    // The dot product here is -1, so Approximately sees opposites; SameRotation is the one to use
    // when only the orientation matters.
    EXPECT_FALSE(Approximately(q, -q));  // sign matters to the dot test
    EXPECT_TRUE(SameRotation(q, -q));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// An unrotated node reads 0, not -0 (scripts print the angles).
TEST(QuatToEuler, IdentityHasNoNegativeZero) {
    const glm::vec3 euler = QuatToEuler(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 3; ++i) {
        // Negative zero equals zero in an ordinary comparison, so only the sign bit can reveal it.
        EXPECT_FALSE(std::signbit(euler[i])) << i;
    }
}

}  // namespace
}  // namespace engine
