/*
 * Checks rays and planes together: rays supply normalised directions, and planes answer with
 * signed distances along their unit normal. The sign decides sides and whether a ray hits in front
 * of its origin, so the cases cover both facings, parallel rays and degenerate input.
 */
#include <gtest/gtest.h>

#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "tests/engine/math/MathExpect.h"

namespace engine {
namespace {

using test::Near;

TEST(Ray, DirectionIsNormalised) {
    Ray ray(glm::vec3(1, 2, 3), glm::vec3(0, 0, 5));
    EXPECT_EQ(ray.direction(), glm::vec3(0, 0, 1));
    EXPECT_EQ(ray.GetPoint(2.0f), glm::vec3(1, 2, 5));
    // A zero direction stays zero instead of dividing by its length, so every distance along the
    // ray gives the origin.
    Ray zero(glm::vec3(1, 2, 3), glm::vec3(0.0f));
    EXPECT_EQ(zero.GetPoint(10.0f), glm::vec3(1, 2, 3));
}

TEST(Plane, RaycastHitsInFrontOnly) {
    Plane ground(glm::vec3(0, 2, 0), glm::vec3(0, 1, 0));  // y = 1, facing up
    EXPECT_EQ(ground.normal(), glm::vec3(0, 1, 0));
    // The stored distance is minus the dot product of the unit normal and the point: -(1 * 1) =
    // -1.
    EXPECT_FLOAT_EQ(ground.distance(), -1.0f);
    struct Case {
        Ray ray;
        bool hit;
        float enter;
    };
    // The last ray starts 1 above the plane and descends at 45 degrees, so it travels the square
    // root of 2.
    const Case cases[] = {
        {Ray(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0)), true, 4.0f},
        {Ray(glm::vec3(0, 5, 0), glm::vec3(0, 1, 0)), false, -4.0f},  // plane behind the origin
        {Ray(glm::vec3(0, -3, 0), glm::vec3(0, 1, 0)), true, 4.0f},   // from below works too
        {Ray(glm::vec3(0, 5, 0), glm::vec3(1, 0, 0)), false, 0.0f},   // parallel
        {Ray(glm::vec3(0, 2, 0), glm::vec3(0, -1, 1)), true, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Str(c.ray.direction()));
        // A value that no case expects, which shows that Raycast writes the distance on a miss as
        // well.
        float enter = 123.0f;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-5f);
    }
}

TEST(Plane, SidesDistancesAndClosestPoint) {
    Plane plane(glm::vec3(0, 0, 1), glm::vec3(0, 0, 3));
    EXPECT_FLOAT_EQ(plane.GetDistanceToPoint(glm::vec3(7, 7, 5)), 2.0f);
    EXPECT_TRUE(plane.GetSide(glm::vec3(0, 0, 4)));
    EXPECT_FALSE(plane.GetSide(glm::vec3(0, 0, 3)));  // on the plane is not the positive side
    // The signed distances are -3 and -2, so the signs agree.
    EXPECT_TRUE(plane.SameSide(glm::vec3(0, 0, 0), glm::vec3(5, 5, 1)));
    EXPECT_FALSE(plane.SameSide(glm::vec3(0, 0, 0), glm::vec3(0, 0, 9)));
    EXPECT_EQ(plane.ClosestPointOnPlane(glm::vec3(1, 2, 10)), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(plane.Flipped().GetDistanceToPoint(glm::vec3(7, 7, 5)), -2.0f);

    plane.SetNormalAndPosition(glm::vec3(2, 0, 0), glm::vec3(4, 0, 0));
    // The normal of length 2 has to be normalised first: 1 - 4 gives -3, whereas the raw normal
    // would double it.
    EXPECT_FLOAT_EQ(plane.GetDistanceToPoint(glm::vec3(1, 9, 9)), -3.0f);
}

TEST(Plane, ThreePointsWoundClockwiseFaceTheViewer) {
    // Seen from z = -10 looking along +z (x right, y up): origin, up, right is clockwise.
    Plane plane(glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0));
    // This is the cross product of the edges (0,1,0) and (1,0,0); swapping two of the points would
    // flip it.
    EXPECT_TRUE(Near(plane.normal(), glm::vec3(0, 0, -1)));
    EXPECT_TRUE(plane.GetSide(glm::vec3(0, 0, -10)));
}

}  // namespace
}  // namespace engine
