/*
 * Checks the properties callers can rely on in the noise function rather than particular samples:
 * range, repeatability, period, smoothness and behaviour on extreme input. Dense sampling covers
 * the range, and the lattice supplies exact values.
 */
#include "engine/math/Noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The extremes start swapped, so the first sample replaces both. The fractional strides land
// mostly between lattice points, where the noise can move away from 0.5.
TEST(PerlinNoise, StaysInRangeAndUsesMostOfIt) {
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            float n = PerlinNoise(i * 0.173f - 17.0f, j * 0.191f + 3.0f);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lowest = std::fmin(lowest, n);
            highest = std::fmax(highest, n);
        }
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(PerlinNoise, DeterministicHalfOnLatticeAndPeriodic) {
    EXPECT_EQ(PerlinNoise(0.3f, 0.01f), PerlinNoise(0.3f, 0.01f));
    EXPECT_EQ(PerlinNoise(3.0f, -7.0f), 0.5f);
    EXPECT_EQ(PerlinNoise(0.0f, 0.0f), 0.5f);
    // The pattern repeats every 256 units on both axes: 1.25 + 256 = 257.25, and 2.5 - 256 =
    // -253.5.
    EXPECT_NEAR(PerlinNoise(1.25f, 2.5f), PerlinNoise(257.25f, 2.5f), 1e-5f);
    EXPECT_NEAR(PerlinNoise(1.25f, 2.5f), PerlinNoise(1.25f, -253.5f), 1e-5f);
    // Huge and non-finite inputs neither crash nor leave the range.
    EXPECT_GE(PerlinNoise(3e9f, -4e12f), 0.0f);
    EXPECT_EQ(PerlinNoise(NAN, 1.0f), 0.5f);
    EXPECT_EQ(PerlinNoise(INFINITY, 1.0f), 0.5f);
}

TEST(PerlinNoise, VariesSmoothlyAlongTime) {
    // The wind samples (time, 0.01) each frame: neighbouring frames give close values, and the
    // signal is not constant.
    float previous = PerlinNoise(0.0f, 0.01f);
    float spread = 0.0f;
    for (int frame = 1; frame < 600; ++frame) {
        float n = PerlinNoise(frame / 60.0f, 0.01f);
        EXPECT_LT(std::fabs(n - previous), 0.05f) << frame;
        // Tracks the distance from the midpoint, because a constant 0.5 would pass the closeness
        // check.
        spread = std::fmax(spread, std::fabs(n - 0.5f));
        previous = n;
    }
    EXPECT_GT(spread, 0.1f);
}

}  // namespace
}  // namespace engine
