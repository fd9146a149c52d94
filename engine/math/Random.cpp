#include "engine/math/Random.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// 23 random bits over 2^23 - 1 so that both 0 and 1 can come out.
constexpr uint32_t kFloatMask = 0x7FFFFFu;
constexpr float kFloatScale = 1.0f / static_cast<float>(kFloatMask);

}  // namespace

Random::Random() {
    InitState(0);
}

Random::Random(int seed) {
    InitState(seed);
}

Random& Random::Global() {
    static Random instance;
    return instance;
}

void Random::InitState(int seed) {
    // Spread the seed over the four words with the Mersenne Twister's initialisation multiplier;
    // xorshift needs a state that is not all zero, which this never yields.
    state_.s0 = static_cast<uint32_t>(seed);
    state_.s1 = state_.s0 * 1812433253u + 1u;
    state_.s2 = state_.s1 * 1812433253u + 1u;
    state_.s3 = state_.s2 * 1812433253u + 1u;
}

void Random::SetState(const State& state) {
    state_ = state;
    if (state_.s0 == 0 && state_.s1 == 0 && state_.s2 == 0 && state_.s3 == 0) {
        InitState(0);  // an all-zero xorshift state would return zeros forever
    }
}

uint32_t Random::NextUInt() {
    uint32_t t = state_.s0 ^ (state_.s0 << 11);
    state_.s0 = state_.s1;
    state_.s1 = state_.s2;
    state_.s2 = state_.s3;
    state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
    return state_.s3;
}

float Random::value() {
    return static_cast<float>(NextUInt() & kFloatMask) * kFloatScale;
}

float Random::Range(float minInclusive, float maxInclusive) {
    float t = value();
    // Weighted form so t = 0 and t = 1 give exactly min and max.
    return minInclusive * (1.0f - t) + maxInclusive * t;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (minInclusive == maxExclusive) {
        return minInclusive;
    }
    int64_t span = static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(minInclusive);
    uint64_t width = static_cast<uint64_t>(span < 0 ? -span : span);
    // Multiply-shift maps 32 random bits onto 0..width-1 without a modulo's bias towards low values.
    int64_t offset = static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * width) >> 32);
    int64_t result = span > 0 ? minInclusive + offset : minInclusive - offset;
    return static_cast<int>(result);
}

glm::vec2 Random::insideUnitCircle() {
    float angle = value() * 2.0f * Mathf::PI;
    float radius = std::sqrt(value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

glm::vec3 Random::onUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float angle = value() * 2.0f * Mathf::PI;
    float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {ring * std::cos(angle), ring * std::sin(angle), z};
}

glm::vec3 Random::insideUnitSphere() {
    return onUnitSphere() * std::cbrt(value());
}

glm::quat Random::rotation() {
    // Shoemake's method: three uniform numbers give a uniformly distributed unit quaternion.
    float u1 = value();
    float u2 = value() * 2.0f * Mathf::PI;
    float u3 = value() * 2.0f * Mathf::PI;
    float a = std::sqrt(1.0f - u1);
    float b = std::sqrt(u1);
    return glm::quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3));
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax) {
    float h = Mathf::Lerp(hueMin, hueMax, value());
    float s = Mathf::Lerp(saturationMin, saturationMax, value());
    float v = Mathf::Lerp(valueMin, valueMax, value());
    return Color::HSVToRGB(h, s, v, true);
}

}  // namespace engine
