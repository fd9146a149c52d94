#pragma once

// Coherent noise for wind, shake and other organic motion.
namespace engine {

// Two-dimensional improved Perlin noise remapped from -1..1 to 0..1 as (n + 1) / 2 and clamped
// to 0..1. Deterministic (a fixed permutation table, no seed), repeats every 256 units, is 0.5 on
// every integer lattice point and changes smoothly between them.
float PerlinNoise(float x, float y);

}  // namespace engine
