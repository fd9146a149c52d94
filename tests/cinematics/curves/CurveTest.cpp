/*
 * Checks Curve, a spline through the children of a node, against positions worked out by hand.
 * MakeCurve sets up the children and runs one frame, after which queries use the stored points;
 * children added later count once UpdatePoints has run. The points repeat both ends, so there are
 * two more of them than children and child i sits at index i + 1. A position of 0 to 1 spans the
 * whole curve.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cinematics/curves/Curve.h"
#include "cinematics/curves/CurveConfig.h"
#include "cinematics/curves/CurvePoint.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

class CurveTest : public engine::test::EngineFixture {
  protected:
    // A curve node with children at `positions`, started (its points built) by one frame.
    Curve* MakeCurve(const std::vector<glm::vec3>& positions, glm::vec3 origin = glm::vec3(0.0f)) {
        engine::Node* node = engine::Node::Create("Path");
        node->transform()->SetPosition(origin);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            engine::Node* child = engine::Node::Create("C" + std::to_string(i));
            child->transform()->SetParent(node->transform(), false);
            child->transform()->SetLocalPosition(positions[i]);
        }
        // The children are in place before the component starts, because a curve that starts
        // childless adds a Point0 of its own.
        Curve* curve = node->AddComponent<Curve>();
        Step();
        return curve;
    }
    engine::ScopedLogCapture log;
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(CurveTest, PassesThroughItsChildrenSpreadEvenlyOverTheSegments) {
    Curve* curve = MakeCurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(curve->pointsLength, 5);
    struct Case {
        float pos;
        glm::vec3 expected;
    };
    // Two segments share 0 to 1, so 0.25 is the middle of the first. With the points 0, 0, 1, 2
    // and t = 0.5 the spline gives 0.5 * (0.5 + 2 * 0.25 - 0.125) = 0.4375, where a straight line
    // would give 0.5.
    for (const Case& c : {Case{0.0f, {0, 0, 0}}, Case{0.5f, {1, 0, 0}}, Case{1.0f, {2, 0, 0}},
                          Case{-1.0f, {0, 0, 0}}, Case{7.0f, {2, 0, 0}},
                          // The repeated end point eases the first segment in.
                          Case{0.25f, {0.4375f, 0, 0}}}) {
        ExpectNear(curve->GetPosition(c.pos), c.expected);
    }
}

TEST_F(CurveTest, WorldAndLocalPositionsAndTheControlPolygonsLength) {
    Curve* curve = MakeCurve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, glm::vec3(10, 0, 0));
    // 1 + 1 along the straight lines between the children; the repeated ends add no length.
    EXPECT_FLOAT_EQ(curve->GetLength(true), 2.0f);
    ExpectNear(curve->GetPosition(1.0f, true), {11, 1, 0});
    ExpectNear(curve->GetPosition(1.0f, false), {1, 1, 0});
    // Index 2 is the second child, since index 0 holds the repeated start.
    ExpectNear(curve->GetPointPosition(2, true), {11, 0, 0});
    ExpectNear(curve->GetPointPosition(2, false), {1, 0, 0});
}

TEST_F(CurveTest, AChildlessCurveGainsPointZeroAtItsOrigin) {
    Curve* curve = MakeCurve({}, glm::vec3(3, 4, 5));
    engine::Transform* own = curve->transform();
    ASSERT_EQ(own->childCount(), 1);
    engine::Node* point = own->GetChild(0)->node();
    EXPECT_EQ(point->name(), "Point0");
    EXPECT_NE(point->GetComponent<CurvePoint>(), nullptr);
    // The count is 0 children + 2, and the curve stays at one spot whatever position is asked for.
    EXPECT_EQ(curve->pointsLength, 2);
    ExpectNear(curve->GetPosition(0.7f), {3, 4, 5});
    EXPECT_EQ(curve->GetLength(true), 0.0f);
    EXPECT_EQ(curve->GetForwardNormal(0.5f, 0.1f, true), glm::vec3(0.0f)) << "no length, no direction";
}

TEST_F(CurveTest, ChildrenAreRenamedInChildOrderAndRebuiltWhenTheCountChanges) {
    Curve* curve = MakeCurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    engine::Transform* own = curve->transform();
    // Names follow the index among the points, so the first child is Point1.
    EXPECT_EQ(own->GetChild(0)->node()->name(), "Point1");
    EXPECT_EQ(own->GetChild(2)->node()->name(), "Point3");

    engine::Node* extra = engine::Node::Create("Extra");
    extra->transform()->SetParent(own, false);
    extra->transform()->SetLocalPosition({2, 2, 0});
    curve->UpdatePoints();
    // 4 children + 2. The changed child count is enough to make UpdatePoints rebuild and rename.
    EXPECT_EQ(curve->pointsLength, 6);
    EXPECT_EQ(extra->name(), "Point4");
    ExpectNear(curve->GetPosition(1.0f), {2, 2, 0});

    own->GetChild(0)->node()->SetName("Renamed");
    curve->UpdatePoints();
    EXPECT_EQ(own->GetChild(0)->node()->name(), "Renamed") << "same count: no rebuild";
    // Forces a rebuild although the count is the same; the rebuild clears the flag.
    curve->refreshPoints = true;
    curve->UpdatePoints();
    EXPECT_EQ(own->GetChild(0)->node()->name(), "Point1");
    EXPECT_FALSE(curve->refreshPoints);
}

TEST_F(CurveTest, ForwardNormalFollowsTheDirectionOfTravel) {
    Curve* straight = MakeCurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    ExpectNear(straight->GetForwardNormal(0.5f, 0.1f, true), {1, 0, 0});
    ExpectNear(straight->GetForwardNormal(0.0f, 0.1f, true), {1, 0, 0});  // one side clamped at the start
    Curve* rising = MakeCurve({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, glm::vec3(5, 0, 0));
    // The origin at x = 5 must cancel out, as a direction is the difference of two positions.
    ExpectNear(rising->GetForwardNormal(0.5f, 0.2f, false), {0, 1, 0});
}

TEST_F(CurveTest, ADestroyedControlPointIsLoggedAndGivesZero) {
    Curve* curve = MakeCurve({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // UpdatePoints is not called afterwards, so the curve still refers to the destroyed child.
    engine::Object::DestroyImmediate(curve->transform()->GetChild(1)->node());
    // Drops messages from the set-up, so that the error found below comes from GetPosition.
    log->Clear();
    // The children lie at x = 1 to 3, so zero cannot be a real point of this curve and marks the
    // failure.
    EXPECT_EQ(curve->GetPosition(0.5f), glm::vec3(0.0f));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Curve 'Path'"));
    EXPECT_EQ(curve->GetLength(true), 0.0f);
}

TEST_F(CurveTest, InterpolateRunsTheSameSplineOverPlainPoints) {
    const std::array<glm::vec3, 4> four{glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(2, 1, 0),
                                        glm::vec3(3, 1, 0)};
    // The spline runs between the two middle points; the outer two only shape it.
    ExpectNear(Curve::Interpolate(four, 0.0f), four[1]);
    ExpectNear(Curve::Interpolate(four, 1.0f), four[2]);
    ExpectNear(Curve::Interpolate(four, 2.0f), four[2]);  // the parameter is clamped
    ExpectNear(Curve::Interpolate(four, -3.0f), four[1]);
    // A segment needs four points; with three the result is zero.
    EXPECT_EQ(Curve::Interpolate(std::span(four).first(3), 0.5f), glm::vec3(0.0f));
}

TEST(CurveConfig, DefaultsToOneSecondOfAStraightLine) {
    CurveConfig config;
    EXPECT_EQ(config.time, 1.0f);
    EXPECT_EQ(config.lookStrength, 2.0f);
    EXPECT_FALSE(config.softLook);
    EXPECT_FLOAT_EQ(config.animCurve.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(config.animCurve.Evaluate(1.0f), 1.0f);
}

}  // namespace
