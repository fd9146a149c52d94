/*
 * Tests both stages of collision detection: the exact overlap of boxes, spheres and capsules, and
 * the sweep that picks candidate pairs from their axis-aligned bounds. The shape cases sit just
 * inside or outside contact, so a slightly wrong distance changes the answer. The two stages
 * depend on one rule, that bounds contain their shape, and it is checked for each overlapping
 * case. The sweep is compared with a plain test of every pair.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/BroadPhase.h"
#include "engine/physics/Shapes.h"

namespace engine::physics {
namespace {

// glm::quat takes w first, so this is the identity rotation.
const glm::quat kNoTurn(1, 0, 0, 0);

WorldShape UnitBox(glm::vec3 center, glm::quat rotation = kNoTurn) {
    // The box is given by half extents, so 0.5 makes edges of length 1.
    return WorldShape::Box(center, rotation, glm::vec3(0.5f));
}

struct OverlapCase {
    const char* name;
    WorldShape first;
    WorldShape second;
    bool overlap;
};

TEST(Shapes, ExactOverlapOfEveryPairOfKinds) {
    // Turned by 45 degrees, a unit box reaches 0.707 along x instead of 0.5. Two such boxes offset
    // by 0.9 on x and y have overlapping bounds, yet their centres lie 0.9 * 1.414 = 1.27 apart
    // along a face normal, more than the 1 needed to touch. Only a test along the boxes' own axes
    // can part them.
    const glm::quat turned45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    const float diagonal = std::sqrt(0.5f);  // half the diagonal of a unit square
    // From (1, 1, 1) to the box's corner is sqrt(0.75) = 0.866, between the radii 0.86 and 0.87.
    // The crossing capsules are 0.15 apart with radii adding up to 0.2. The capsule past the edge
    // is off by 0.3 on both y and z, a distance of 0.42 against a radius of 0.25, although either
    // offset alone would nearly reach.
    const OverlapCase cases[] = {
        {"boxes apart", UnitBox({0, 0, 0}), UnitBox({1.01f, 0, 0}), false},
        {"boxes touching", UnitBox({0, 0, 0}), UnitBox({1, 0, 0}), true},
        {"turned box reaches with its corner", UnitBox({0, 0, 0}, turned45),
         UnitBox({0.5f + diagonal - 0.01f, 0, 0}), true},
        {"turned box corner short", UnitBox({0, 0, 0}, turned45), UnitBox({0.5f + diagonal + 0.01f, 0, 0}),
         false},
        {"turned boxes side by side", UnitBox({0, 0, 0}, turned45), UnitBox({0.9f, 0.9f, 0}, turned45),
         false},
        {"sphere at the box's corner, outside", UnitBox({0, 0, 0}), WorldShape::Sphere({1, 1, 1}, 0.86f),
         false},
        {"sphere at the box's corner, inside", UnitBox({0, 0, 0}), WorldShape::Sphere({1, 1, 1}, 0.87f),
         true},
        {"sphere against a turned box's face", UnitBox({0, 0, 0}, turned45),
         WorldShape::Sphere({1.2f, 0, 0}, 0.5f), true},
        {"spheres touching", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({2, 0, 0}, 1), true},
        {"spheres apart", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({2.01f, 0, 0}, 1), false},
        {"sphere beside the capsule's middle", WorldShape::Sphere({0.9f, 0, 0}, 0.5f),
         WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
        {"sphere beyond the capsule's cap", WorldShape::Sphere({0, 2.1f, 0}, 0.5f),
         WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), false},
        {"capsules crossing", WorldShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.1f),
         WorldShape::Capsule({0, -1, 0.15f}, {0, 1, 0.15f}, 0.1f), true},
        {"capsules parallel apart", WorldShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.1f),
         WorldShape::Capsule({-1, 0.21f, 0}, {1, 0.21f, 0}, 0.1f), false},
        {"capsule through a box", UnitBox({0, 0, 0}), WorldShape::Capsule({-3, 0.7f, 0}, {3, 0.7f, 0}, 0.25f),
         true},
        {"capsule past a box's edge", UnitBox({0, 0, 0}),
         WorldShape::Capsule({-3, 0.5f + 0.3f, 0.8f}, {3, 0.5f + 0.3f, 0.8f}, 0.25f), false},
        {"capsule diagonal to a box's corner", UnitBox({0, 0, 0}),
         WorldShape::Capsule({1.2f, -1, 0}, {-1, 1.2f, 0}, 0.1f), true},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Overlap(c.first, c.second), c.overlap) << c.name;
        // The answer must not depend on which shape comes first, whatever pair of kinds meets.
        EXPECT_EQ(Overlap(c.second, c.first), c.overlap) << c.name << " (swapped)";
        // A pair whose bounds miss each other never gets to the exact test, so bounds that were
        // too small would lose real contacts. Overlapping bounds around separate shapes are fine
        // and are not checked.
        if (c.overlap) {
            EXPECT_TRUE(c.first.Bounds().Overlaps(c.second.Bounds()))
                << c.name << ": bounds must contain the shape";
        }
    }
}

TEST(Shapes, BoundsCoverTurnedBoxesAndCapsules) {
    const Aabb box = UnitBox({1, 0, 0}, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0))).Bounds();
    EXPECT_NEAR(box.max.x, 1 + std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(box.max.y, 0.5f, 1e-5f);
    const Aabb capsule = WorldShape::Capsule({0, 0, 0}, {0, 2, 0}, 0.5f).Bounds();
    // The capsule's box is that of its two end points widened by the radius: y runs from 0 - 0.5
    // to 2 + 0.5.
    EXPECT_EQ(capsule.min, glm::vec3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(capsule.max, glm::vec3(0.5f, 2.5f, 0.5f));
}

TEST(SweepAndPrune, FindsExactlyThePairsWhoseBoundsOverlap) {
    std::vector<Aabb> bounds;
    // A deterministic scatter, checked against testing every pair.
    unsigned state = 12345;
    auto next = [&state] {
        // Unsigned arithmetic wraps by definition, so the sequence is repeatable. The shift drops
        // the low bits, which vary least in this kind of generator, and the result lies in
        // 0..9.99.
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 8) % 1000) / 100.0f;
    };
    for (int i = 0; i < 200; ++i) {
        // z is squeezed to a tenth of the range, so the boxes lie in a thin layer and enough of
        // them overlap.
        const glm::vec3 c(next(), next(), next() * 0.1f);
        bounds.push_back({c - glm::vec3(0.3f), c + glm::vec3(0.3f)});
    }
    std::vector<std::pair<int, int>> found;
    SweepAndPrune sap;
    sap.FindPairs(bounds, [&](int i, int j) { found.emplace_back(i, j); });
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 200; ++i) {
        for (int j = i + 1; j < 200; ++j) {
            if (bounds[static_cast<std::size_t>(i)].Overlaps(bounds[static_cast<std::size_t>(j)])) {
                expected.emplace_back(i, j);
            }
        }
    }
    // The sweep may report in its own order, so the pairs are sorted first. Equality still
    // requires each pair once, with the lower index in front.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    // Guards against a scatter without overlaps, where two empty lists would agree and prove
    // nothing.
    EXPECT_FALSE(expected.empty());

    // Bounds at NaN touch nothing (and leave the others' pairs as they were).
    const float nan = std::nanf("");
    // Comparisons with NaN are false, which can upset both a sort and an overlap test. Box 7 is
    // NaN throughout; box 8 only in its lower y, with an upper corner so far out that the other
    // axes would overlap much of the scatter.
    bounds[7] = {glm::vec3(nan), glm::vec3(nan)};
    bounds[8] = {glm::vec3(0.0f, nan, 0.0f), glm::vec3(1e9f)};
    found.clear();
    // The same object runs again on changed bounds, so anything it keeps from the first pass must
    // not bring back old pairs.
    sap.FindPairs(bounds, [&](int i, int j) { found.emplace_back(i, j); });
    for (const auto& [i, j] : found) {
        EXPECT_TRUE(i != 7 && j != 7 && i != 8 && j != 8);
    }
}

}  // namespace
}  // namespace engine::physics
