#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"

namespace engine {

// A seeded random source (xorshift128). Components take one by reference so tests can inject a
// known sequence; code that uses the engine-wide source goes through Random::Global(), whose seed
// a test sets with Random::Global().InitState(seed). Main thread only.
class Random {
  public:
    // The generator's whole state; saving and restoring it replays a sequence exactly.
    struct State {
        uint32_t s0 = 0;
        uint32_t s1 = 0;
        uint32_t s2 = 0;
        uint32_t s3 = 0;
        bool operator==(const State&) const = default;
    };

    Random();
    explicit Random(int seed);

    // The engine-wide source, seeded once at start-up from the seed 0 (deterministic by default).
    static Random& Global();

    void InitState(int seed);
    State state() const { return state_; }
    void SetState(const State& state);

    // Both ends included.
    float Range(float minInclusive, float maxInclusive);
    // minInclusive .. maxExclusive - 1; min itself when the two are equal. When max < min the
    // range is mirrored: max + 1 .. min.
    int Range(int minInclusive, int maxExclusive);
    // 0..1, both ends included.
    float value();
    // Uniform over the disc of radius 1 (boundary included).
    glm::vec2 insideUnitCircle();
    // Uniform over the ball of radius 1 (boundary included).
    glm::vec3 insideUnitSphere();
    // Uniform over the sphere of radius 1.
    glm::vec3 onUnitSphere();
    // Uniformly distributed rotation.
    glm::quat rotation();
    glm::quat rotationUniform() { return rotation(); }
    // Random colour from hue, saturation and value ranges (all 0..1), alpha 1.
    Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                   float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f);

    uint32_t NextUInt();

  private:
    State state_;
};

}  // namespace engine
