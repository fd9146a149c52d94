/*
 * Checks a keyframed curve by comparing sampled values with results worked out by hand, then by
 * editing the keys and reading them back. Most tests build their own small curve from literal keys
 * or a preset, so no state passes between them. Within a test the order of calls often matters:
 * key indices shift after each insertion, move or removal, and later lines rely on the new
 * positions. The last test ties the edits to the cached identity answer, checking it against real
 * evaluation.
 */
#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Plays two roles here: as a tangent it is legal and makes a step, as a key time it is refused.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Keys at 0 -> 0, 1 -> 2, 3 -> 1 with flat tangents: a smooth bump.
AnimationCurve Bump() {
    // The keys are passed out of time order on purpose, so each test using this curve also depends
    // on the constructor sorting them.
    return AnimationCurve({Keyframe{1, 2, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{3, 1, 0, 0}});
}

TEST(AnimationCurve, EvaluatesKeysExactlyAndHermiteBetween) {
    AnimationCurve curve = Bump();
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);  // sorted on construction
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 1.0f);
    // Flat tangents: the segment follows the smoothstep 3t^2 - 2t^3.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
    // A quarter of the way in, the smoothstep is 0.1875 - 0.03125 = 0.15625, and scaled by the
    // rise of 2 it gives 0.3125.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 2.0f * (3 * 0.0625f - 2 * 0.015625f));
    // Time 2 is halfway through the falling segment from 2 to 1, which is 2 long, so the time must
    // be normalised by the segment length to reach 1.5.
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 1.5f);

    // Tangents are slopes per unit time and scale with the segment length.
    AnimationCurve sloped({Keyframe{0, 0, 0, 1}, Keyframe{4, 0, 1, 0}});
    // h10 * m0 + h11 * m1 at t = 0.5 with m0 = m1 = 4: 0.125 * 4 - 0.125 * 4 = 0.
    EXPECT_NEAR(sloped.Evaluate(2.0f), 0.0f, 1e-6f);
    // At t = 0.25, h10 = t^3 - 2t^2 + t = 0.140625 and h11 = t^3 - t^2 = -0.046875. Each slope of
    // 1 is multiplied by the length 4, giving 0.375. Unlike the midpoint, the two terms don't
    // cancel, so a missing length factor shows.
    EXPECT_NEAR(sloped.Evaluate(1.0f), 0.140625f * 4.0f - 0.046875f * 4.0f, 1e-6f);
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
    struct Case {
        CurveWrapMode mode;
        float time;
        float expected;
    };
    AnimationCurve line = AnimationCurve::Linear(1.0f, 0.0f, 3.0f, 4.0f);  // value = 2 (t - 1) in 1..3
    // The span is 2 long. Loop at 3.5 is 0.5 past the end and lands on 1.5, value 1; at -3.5 it
    // wraps forward to 2.5, value 3. PingPong at 3.5 reflects to 2.5, value 3, and at 5 it has
    // gone there and back to the start, value 0.
    const Case cases[] = {
        {CurveWrapMode::Clamp, -5.0f, 0.0f},        {CurveWrapMode::Clamp, 10.0f, 4.0f},
        {CurveWrapMode::ClampForever, 10.0f, 4.0f}, {CurveWrapMode::Default, -1.0f, 0.0f},
        {CurveWrapMode::Loop, 3.5f, 1.0f},          {CurveWrapMode::Loop, 0.5f, 3.0f},
        {CurveWrapMode::Loop, 5.0f, 0.0f},          {CurveWrapMode::Loop, -3.5f, 3.0f},
        {CurveWrapMode::PingPong, 3.5f, 3.0f},      {CurveWrapMode::PingPong, 0.5f, 1.0f},
        {CurveWrapMode::PingPong, 5.0f, 0.0f},      {CurveWrapMode::PingPong, 4.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " time " << c.time);
        AnimationCurve curve = line;
        curve.preWrapMode = c.mode;
        // Both sides get the same mode, so a row need not say whether its time lies before or
        // after the keys.
        curve.postWrapMode = c.mode;
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f);
    }
    // Pre and post modes are independent.
    AnimationCurve mixed = line;
    mixed.preWrapMode = CurveWrapMode::Loop;
    mixed.postWrapMode = CurveWrapMode::Clamp;
    EXPECT_NEAR(mixed.Evaluate(0.5f), 3.0f, 1e-5f);
    EXPECT_NEAR(mixed.Evaluate(3.5f), 4.0f, 1e-5f);
}

TEST(AnimationCurve, EmptySingleAndDegenerateCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    AnimationCurve single({Keyframe{2, 7, 0, 0}});
    // One key spans no time, so looping has no period to wrap by; the key's value must come back
    // on both sides.
    single.postWrapMode = CurveWrapMode::Loop;
    EXPECT_EQ(single.Evaluate(-100.0f), 7.0f);
    EXPECT_EQ(single.Evaluate(100.0f), 7.0f);
    // Equal start and end times collapse to a single key holding the start value, hence the 5
    // expected on the next line.
    EXPECT_EQ(AnimationCurve::Linear(1, 5, 1, 9).length(), 1);
    EXPECT_EQ(AnimationCurve::EaseInOut(1, 5, 1, 9).Evaluate(3.0f), 5.0f);
    AnimationCurve loopOverNothing({Keyframe{1, 3, 0, 0}, Keyframe{1, 4, 0, 0}});
    loopOverNothing.postWrapMode = CurveWrapMode::Loop;
    EXPECT_TRUE(std::isfinite(loopOverNothing.Evaluate(5.0f)));  // zero span must not divide by zero
    // NaN compares false with every key time, so no range check can place it; the expected answer
    // is 0, as for an empty curve.
    EXPECT_EQ(Bump().Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(AnimationCurve, InfiniteTangentIsAStep) {
    // An infinite tangent on either end of a segment holds the left key's value until the right
    // key's exact time. The comparisons are exact because nothing may be blended in.
    AnimationCurve stepOut({Keyframe{0, 1, 0, kInf}, Keyframe{1, 5, 0, 0}});
    EXPECT_EQ(stepOut.Evaluate(0.0f), 1.0f);
    EXPECT_EQ(stepOut.Evaluate(0.999f), 1.0f);
    EXPECT_EQ(stepOut.Evaluate(1.0f), 5.0f);
    AnimationCurve stepIn({Keyframe{0, 1, 0, 0}, Keyframe{1, 5, kInf, 0}});
    EXPECT_EQ(stepIn.Evaluate(0.5f), 1.0f);
}

TEST(AnimationCurve, PresetsLinearEaseInOutConstant) {
    AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 1);  // the default motion curve of followers
    // 0.125 is exact in binary, so the sum reaches 1.0 without drift and the last key is sampled
    // too.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
        EXPECT_NEAR(line.Evaluate(t), t, 1e-6f) << t;
    }
    AnimationCurve fov = AnimationCurve::Linear(1, 30, 10, 30);
    EXPECT_FLOAT_EQ(fov.Evaluate(0.2f), 30.0f);
    EXPECT_FLOAT_EQ(fov.Evaluate(5.0f), 30.0f);
    EXPECT_FLOAT_EQ(fov.Evaluate(40.0f), 30.0f);

    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 10);
    EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 5.0f);
    // At a tenth of the span the ease gives 10 * (0.03 - 0.002) = 0.28.
    EXPECT_LT(ease.Evaluate(0.2f), 1.0f);  // slow start: below the straight line's 1.0

    AnimationCurve constant = AnimationCurve::Constant(0, 1, 3.5f);
    EXPECT_FLOAT_EQ(constant.Evaluate(0.7f), 3.5f);
}

TEST(AnimationCurve, AddMoveAndRemoveKeysKeepOrder) {
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 2, 2);
    EXPECT_EQ(curve.AddKey(1.0f, 5.0f), 1);
    EXPECT_EQ(curve.AddKey(1.0f, 6.0f), -1);  // a key already sits there
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 5.0f);
    // Inserting in front shifts the key at time 1 from index 1 to 2, the index used below.
    EXPECT_EQ(curve.AddKey(Keyframe{-1, 9, 0, 0}), 0);
    ASSERT_EQ(curve.length(), 4);

    // The new key's tangents follow its neighbours (0,0) and (2,2): slope 1.
    EXPECT_FLOAT_EQ(curve.keys()[2].inTangent, 1.0f);
    EXPECT_FLOAT_EQ(curve.keys()[2].outTangent, 1.0f);

    // Moving the key at 1 to time 5 re-sorts it to the end.
    EXPECT_EQ(curve.MoveKey(2, Keyframe{5, 3, 0, 0}), 3);
    EXPECT_EQ(curve.keys()[3].time, 5.0f);
    // Moving onto another key's time keeps the old time but takes the new value.
    EXPECT_EQ(curve.MoveKey(3, Keyframe{0, 8, 0, 0}), 3);
    EXPECT_EQ(curve.keys()[3].time, 5.0f);
    EXPECT_EQ(curve.keys()[3].value, 8.0f);
    EXPECT_EQ(curve.MoveKey(9, Keyframe{}), -1);

    // Dropping the key at -1 leaves times 0, 2 and 5, so index 3 is now just past the end.
    EXPECT_TRUE(curve.RemoveKey(0));
    EXPECT_FALSE(curve.RemoveKey(-1));
    EXPECT_FALSE(curve.RemoveKey(3));
    EXPECT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);
}

TEST(AnimationCurve, SmoothTangentsBlendsTowardsTheNeighbourSlope) {
    AnimationCurve curve({Keyframe{0, 0, 0, 0}, Keyframe{1, 1, -4, 8}, Keyframe{2, 4, 0, 0}});
    // Copied before the first smoothing, so both weights start from the tangents -4 and 8.
    AnimationCurve half = curve;
    curve.SmoothTangents(1, 0.0f);
    EXPECT_FLOAT_EQ(curve.keys()[1].inTangent, 2.0f);  // (4 - 0) / (2 - 0)
    EXPECT_FLOAT_EQ(curve.keys()[1].outTangent, 2.0f);
    half.SmoothTangents(1, 0.5f);
    // Weight 0.5 averages the old tangent with the slope 2: (-4 + 2) / 2 = -1, and (8 + 2) / 2 =
    // 5.
    EXPECT_FLOAT_EQ(half.keys()[1].inTangent, -1.0f);
    EXPECT_FLOAT_EQ(half.keys()[1].outTangent, 5.0f);
    // End keys use their one neighbour; a step tangent becomes smooth.
    AnimationCurve stepped({Keyframe{0, 0, 0, kInf}, Keyframe{2, 4, 0, 0}});
    // Blending a quarter of infinity would stay infinite, so the weight is expected to drop out,
    // leaving the plain slope 4 / 2 = 2.
    stepped.SmoothTangents(0, 0.25f);
    EXPECT_FLOAT_EQ(stepped.keys()[0].outTangent, 2.0f);
    stepped.SmoothTangents(7, 0.0f);  // bad index: ignored
}

TEST(AnimationCurve, KeysAtNoFiniteTimeAreLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationCurve curve(
        {Keyframe{1, 1, 0, 0}, Keyframe{nan, 5, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{kInf, 2, 0, 0}});
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);
    EXPECT_EQ(curve.AddKey(nan, 3.0f), -1);
    // A non-finite time refuses the whole move, whereas a time taken by another key still lets the
    // new value in.
    EXPECT_EQ(curve.MoveKey(0, Keyframe{kInf, 0, 0, 0}), -1);
    EXPECT_EQ(curve.length(), 2);
}

// Callers skip evaluating identity curves on the strength of the flag, so every way of changing
// the keys must keep it true to them.
TEST(AnimationCurve, TheIdentityFlagFollowsEveryChangeOfTheKeys) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 1);
    struct Case {
        const char* what;
        AnimationCurve curve;
        bool identity;
    };
    // Each edit runs on its own copy of the line, so the table rows can't affect one another.
    auto edited = [&](auto&& edit) {
        AnimationCurve curve = line;
        edit(curve);
        return curve;
    };
    const Case cases[] = {
        {"Linear(0, 0, 1, 1)", line, true},
        {"empty", AnimationCurve(), false},
        {"steeper", AnimationCurve::Linear(0, 0, 1, 2), false},
        {"flat tangents", AnimationCurve::EaseInOut(0, 0, 1, 1), false},
        {"tangents outside 0..1 do not matter", AnimationCurve({Keyframe{0, 0, 7, 1}, Keyframe{1, 1, 1, -3}}), true},
        {"key moved", edited([](AnimationCurve& c) { c.MoveKey(1, Keyframe{1, 0.5f, 1, 1}); }), false},
        {"key added", edited([](AnimationCurve& c) { c.AddKey(0.5f, 0.9f); }), false},
        {"key removed", edited([](AnimationCurve& c) { c.RemoveKey(0); }), false},
        {"tangents smoothed", edited([](AnimationCurve& c) {
             // Flattening the tangent first breaks the identity; smoothing with weight 0 then
             // restores the slope (1 - 0) / (1 - 0) = 1.
             c.MoveKey(1, Keyframe{1, 1, 0, 0});
             c.SmoothTangents(1, 0.0f);
         }),
         true},
        {"keys set back", edited([](AnimationCurve& c) {
             // The extra key makes the curve differ from the line first, so the flag has to turn
             // true again rather than merely stay true.
             c.AddKey(0.5f, 0.9f);
             c.SetKeys({Keyframe{0, 0, 1, 1}, Keyframe{1, 1, 1, 1}});
         }),
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.curve.IsIdentity(), c.identity) << c.what;
        if (c.identity) {
            // Sampled off the midpoint because a flat-tangent curve also passes through 0.5 there;
            // at 0.3 it would give 0.216.
            EXPECT_NEAR(c.curve.Evaluate(0.3f), 0.3f, 1e-6f) << c.what;
        }
    }
}

}  // namespace

}  // namespace engine
