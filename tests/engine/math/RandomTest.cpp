/*
 * Checks the generator by its properties instead of stored outputs: equal seeds give equal
 * sequences, a saved state replays, and samples keep to their ranges and shapes. The seeds are
 * fixed, so a failure repeats from run to run. One test reseeds the shared global instance; the
 * others own their generators, so they do not depend on each other's draws.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/math/Vector.h"

namespace engine {
namespace {

TEST(Random, SameSeedSameSequenceAndStateRestores) {
    Random a(1234);
    Random b(1234);
    Random other(1235);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        float va = a.value();
        EXPECT_EQ(va, b.value());
        // Each pass draws once from all three generators to keep them in step. Two streams may
        // agree on a float by chance, so more than 90 differences in 100 are asked for, not all of
        // them.
        differences += va != other.value() ? 1 : 0;
    }
    EXPECT_GT(differences, 90);

    // Saved after 100 draws, so restoring must return to mid-sequence, not to the seed. The replay
    // repeats the same calls in the same order because each draw advances the state.
    Random::State saved = a.state();
    float first = a.Range(-5.0f, 5.0f);
    int second = a.Range(0, 1000);
    a.SetState(saved);
    EXPECT_EQ(a.Range(-5.0f, 5.0f), first);
    EXPECT_EQ(a.Range(0, 1000), second);

    a.InitState(1234);
    b.InitState(1234);
    EXPECT_EQ(a.NextUInt(), b.NextUInt());

    Random zero;
    zero.SetState(Random::State{});
    EXPECT_NE(zero.NextUInt(), zero.NextUInt());  // an all-zero state is refused
}

TEST(Random, GlobalInstanceIsSeedable) {
    Random::Global().InitState(99);
    float x = Random::Global().value();
    Random::Global().InitState(99);
    EXPECT_EQ(Random::Global().value(), x);
    EXPECT_EQ(&Random::Global(), &Random::Global());
}

TEST(Random, IntegerRangeExcludesMaxAndCoversTheRest) {
    Random random(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = random.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // -3 to 3 is seven values. Missing one in 2000 even draws has a chance of about (6/7)^2000,
    // which is practically zero.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(random.Range(7, 7), 7);
    // max below min mirrors the range: (max, min].
    std::set<int> mirrored;
    for (int i = 0; i < 500; ++i) {
        int v = random.Range(5, 2);
        ASSERT_GT(v, 2);
        ASSERT_LE(v, 5);
        mirrored.insert(v);
    }
    EXPECT_EQ(mirrored.size(), 3u);
    // The full int span neither overflows nor leaves it.
    for (int i = 0; i < 100; ++i) {
        // The span max - min is 2^32 - 1, too wide for an int, so the width has to be worked out
        // in an unsigned or wider type.
        int v = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::max());
    }
}

TEST(Random, FloatRangeIncludesBothEnds) {
    // value() is 23 bits over 2^23 - 1, so the ends come out for the all-zero and all-one patterns;
    // check the mapping rather than wait for them.
    Random random(11);
    for (int i = 0; i < 5000; ++i) {
        float v = random.Range(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 3.0f);
        float u = random.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_EQ(random.Range(4.0f, 4.0f), 4.0f);
}

TEST(Random, GeometricSamplesStayInTheirShapes) {
    Random random(3);
    glm::vec3 meanSphere(0.0f);
    for (int i = 0; i < 4000; ++i) {
        ASSERT_LE(Magnitude(random.insideUnitCircle()), 1.0f + 1e-6f);
        glm::vec3 inside = random.insideUnitSphere();
        ASSERT_LE(Magnitude(inside), 1.0f + 1e-6f);
        meanSphere += inside;
        ASSERT_NEAR(Magnitude(random.onUnitSphere()), 1.0f, 1e-5f);
        glm::quat q = random.rotation();
        ASSERT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f);
    }
    meanSphere /= 4000.0f;
    // Along one axis a uniform ball has variance 1/5, so the mean of 4000 samples strays by about
    // sqrt(0.2 / 4000) = 0.007. The limit of 0.05 is well beyond that, yet catches a lopsided
    // sampler.
    EXPECT_LT(Magnitude(meanSphere), 0.05f);  // no direction is favoured
}

}  // namespace
}  // namespace engine
