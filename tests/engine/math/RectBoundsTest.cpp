/*
 * Pins down the edge rules of the box types with small hand-computed cases. Rect and RectInt are
 * half-open, so shapes that only touch do not overlap, while Bounds is closed and counts touching
 * faces and grazing rays as hits. Further cases cover negative and zero sizes, setters that hold
 * one edge or the size fixed, and growing a box step by step, where each check builds on the state
 * left by the one before.
 */
#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "tests/engine/math/MathExpect.h"

namespace engine {
namespace {

using test::Near;

TEST(Rect, ContainsIncludesMinimumAndExcludesMaximumEdges) {
    Rect r(1, 2, 3, 4);  // x 1..4, y 2..6
    struct Case {
        glm::vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {{1, 2}, true},  {{3.999f, 5.999f}, true}, {{4, 3}, false},
        {{2, 6}, false}, {{0.999f, 3}, false},     {{2.5f, 4}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.point), c.inside) << test::Str(c.point);
    }
    // Covers the same area as r, written from the far corner: x runs from 4 down to 1. Without the
    // flag no point passes, since x would have to be at least 4 and below 1 at once.
    Rect inverted(4, 6, -3, -4);
    EXPECT_FALSE(inverted.Contains(glm::vec3(2, 3, 0)));
    EXPECT_TRUE(inverted.Contains(glm::vec3(2, 3, 0), true));
}

TEST(Rect, OverlapsNeedsSharedArea) {
    Rect r(0, 0, 2, 2);
    EXPECT_TRUE(r.Overlaps(Rect(1, 1, 2, 2)));
    EXPECT_FALSE(r.Overlaps(Rect(2, 0, 2, 2)));  // touching edge
    EXPECT_FALSE(r.Overlaps(Rect(0, -3, 2, 2)));
    EXPECT_TRUE(r.Overlaps(Rect(0.5f, 0.5f, 0.5f, 0.5f)));  // inside
    // A size of -2 from 3 reaches back to 1, so the shared area is 1..2 on both axes. It counts
    // only when inverted rectangles are allowed.
    EXPECT_FALSE(r.Overlaps(Rect(3, 3, -2, -2)));
    EXPECT_TRUE(r.Overlaps(Rect(3, 3, -2, -2), true));
}

TEST(Rect, EdgesCentreAndNormalizedPoints) {
    Rect r = Rect::MinMaxRect(-1, -2, 3, 6);
    EXPECT_EQ(r, Rect(-1, -2, 4, 8));
    EXPECT_EQ(r.center(), glm::vec2(1, 2));
    EXPECT_EQ(r.size(), glm::vec2(4, 8));
    // Moving the left edge from -1 to 0 takes the difference out of the width, 4 to 3.
    r.SetXMin(0);  // keeps xMax at 3
    EXPECT_EQ(r.xMax(), 3.0f);
    EXPECT_EQ(r.width, 3.0f);
    // The size is now 3 by 8, so the corner lands at 10 - 1.5 = 8.5 and 10 - 4 = 6.
    r.SetCenter(glm::vec2(10, 10));
    EXPECT_EQ(r.position(), glm::vec2(8.5f, 6));

    Rect unit(10, 20, 100, 50);
    EXPECT_EQ(Rect::NormalizedToPoint(unit, glm::vec2(0.5f, 1)), glm::vec2(60, 70));
    EXPECT_EQ(Rect::NormalizedToPoint(unit, glm::vec2(2, -1)), glm::vec2(110, 20));  // clamped
    // (35 - 10) / 100 = 0.25 and (45 - 20) / 50 = 0.5.
    EXPECT_EQ(Rect::PointToNormalized(unit, glm::vec2(35, 45)), glm::vec2(0.25f, 0.5f));
    // A zero-sized rectangle would divide by zero here; the answer is 0 instead of NaN or
    // infinity.
    EXPECT_EQ(Rect::PointToNormalized(Rect(0, 0, 0, 0), glm::vec2(5, 5)), glm::vec2(0, 0));
}

TEST(RectInt, HalfOpenAndClamping) {
    RectInt r(0, 0, 4, 4);
    EXPECT_TRUE(r.Contains(glm::ivec2(0, 3)));
    EXPECT_FALSE(r.Contains(glm::ivec2(4, 0)));
    EXPECT_FALSE(r.Overlaps(RectInt(4, 0, 2, 2)));
    EXPECT_TRUE(r.Overlaps(RectInt(3, 3, 2, 2)));
    // x spans -2..8 and is cut to 0..4. y spans 1..3, already inside, and stays as it is.
    RectInt clamped(-2, 1, 10, 2);
    clamped.ClampToBounds(r);
    EXPECT_EQ(clamped, RectInt(0, 1, 4, 2));
    RectInt outside(10, 10, 2, 2);
    outside.ClampToBounds(r);
    // With nothing in common the width stops at 0 and does not turn negative.
    EXPECT_EQ(outside.width, 0);
}

TEST(Bounds, MinMaxEncapsulateAndExpand) {
    Bounds b(glm::vec3(1, 1, 1), glm::vec3(2, 4, 6));
    EXPECT_EQ(b.extents(), glm::vec3(1, 2, 3));
    EXPECT_EQ(b.min(), glm::vec3(0, -1, -2));
    EXPECT_EQ(b.max(), glm::vec3(2, 3, 4));
    b.Encapsulate(glm::vec3(5, 0, 0));
    EXPECT_EQ(b.min(), glm::vec3(0, -1, -2));
    EXPECT_EQ(b.max(), glm::vec3(5, 3, 4));
    b.Encapsulate(glm::vec3(1, 1, 1));  // inside: unchanged
    EXPECT_EQ(b.max(), glm::vec3(5, 3, 4));
    // This box spans z 9..11, so only the z maximum grows, from 4 to 11.
    b.Encapsulate(Bounds(glm::vec3(0, 0, 10), glm::vec3(2, 2, 2)));
    EXPECT_EQ(b.max(), glm::vec3(5, 3, 11));
    Bounds grown(glm::vec3(0.0f), glm::vec3(2.0f));
    // Expand takes the growth of the whole size, not of each side: 2 + 1 = 3, where growth per
    // side would give 4.
    grown.Expand(1.0f);
    EXPECT_EQ(grown.size(), glm::vec3(3.0f));
    // An empty box at the origin grows to include a far point (and the origin).
    Bounds empty;
    empty.Encapsulate(glm::vec3(4, 0, 0));
    EXPECT_EQ(empty.min(), glm::vec3(0.0f));
    EXPECT_EQ(empty.center(), glm::vec3(2, 0, 0));
}

TEST(Bounds, ContainmentIntersectionAndDistanceIncludeFaces) {
    Bounds b(glm::vec3(0.0f), glm::vec3(2.0f));  // -1..1
    EXPECT_TRUE(b.Contains(glm::vec3(1, 1, 1)));
    EXPECT_TRUE(b.Contains(glm::vec3(0, -1, 0)));
    EXPECT_FALSE(b.Contains(glm::vec3(1.001f, 0, 0)));
    EXPECT_TRUE(b.Intersects(Bounds(glm::vec3(2, 0, 0), glm::vec3(2.0f))));  // touching faces
    EXPECT_FALSE(b.Intersects(Bounds(glm::vec3(2.01f, 0, 0), glm::vec3(2.0f))));
    EXPECT_EQ(b.ClosestPoint(glm::vec3(0.5f, 0, 0)), glm::vec3(0.5f, 0, 0));
    EXPECT_EQ(b.ClosestPoint(glm::vec3(3, 4, 0)), glm::vec3(1, 1, 0));
    // The closest point is (1, 1, 0), which leaves offsets of 2 and 3.
    EXPECT_FLOAT_EQ(b.SqrDistance(glm::vec3(3, 4, 0)), 4.0f + 9.0f);
    EXPECT_EQ(b.SqrDistance(glm::vec3(0.2f)), 0.0f);
}

TEST(Bounds, IntersectRaySlabTest) {
    Bounds b(glm::vec3(0, 0, 10), glm::vec3(2.0f));  // z 9..11
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    // A hit's distance runs to the entry face: from x = -5 to the face at x = -1 is 4. A ray
    // parallel to an axis has a zero direction there, so that slab can only be decided by where
    // the origin lies.
    const Case cases[] = {
        {Ray(glm::vec3(0.0f), glm::vec3(0, 0, 1)), true, 9.0f},
        {Ray(glm::vec3(0.0f), glm::vec3(0, 0, -1)), false, 0.0f},    // box behind the ray
        {Ray(glm::vec3(0, 0, 10), glm::vec3(1, 0, 0)), true, 0.0f},  // origin inside
        {Ray(glm::vec3(0, 2, 0), glm::vec3(0, 0, 1)), false, 0.0f},  // parallel, outside the y slab
        {Ray(glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)), true, 9.0f},   // grazing the top face
        {Ray(glm::vec3(-5, 0, 10), glm::vec3(1, 0, 0)), true, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Str(c.ray.origin()) + " dir " + test::Str(c.ray.direction()));
        // Starts at a value no hit can give, so a hit that leaves it unwritten fails. After a miss
        // the distance is not checked.
        float distance = -1.0f;
        EXPECT_EQ(b.IntersectRay(c.ray, distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-5f);
        }
    }
}

}  // namespace
}  // namespace engine
