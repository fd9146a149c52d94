#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {
class Mesh;
class RenderTexture;
}  // namespace engine

namespace engine::test {

// Installs the headless device unless one is installed (made once per process); false with the
// reason when the machine has no EGL.
bool EnsureHeadlessDevice(std::string& error);

// A headless device (made once per process), a small screen and the render stage, on a fresh
// runtime. Tests skip when the machine has no EGL.
class RenderFixture : public ::testing::Test {
  protected:
    static constexpr int kSize = 64;
    void SetUp() override;
    void TearDown() override;

    // The screen after the frame's drawing, bottom row first.
    std::vector<Color32> Screen();
};

// The pixels of a render target, bottom row first.
std::vector<Color32> ReadTarget(RenderTexture* target);

// A cube of the given half size, owned by the asset registry: four vertices per face with the
// face's normal, wound clockwise seen from outside (the engine's front faces).
Mesh* CubeMesh(float half);
// A sphere of the given radius about the origin with smooth normals and uv (u around, v up),
// owned by the asset registry, wound like the cube.
Mesh* SphereMesh(float radius, int rings = 16, int sides = 24);
// A square in the xy plane facing -z (towards a camera looking along +z), both uv sets spanning
// it from (0, 0) at the bottom left, owned by the asset registry.
Mesh* QuadMesh(float half);

// Compares pixels (bottom row first) with tests/engine/render/golden/<name>.png: each channel
// within 2, and at most 0.5 % of the pixels beyond that. On failure writes <name>.actual.png and
// <name>.diff.png into the test's working directory and says where. With TV_UPDATE_GOLDEN=1 in
// the environment the golden file is (re)written instead.
::testing::AssertionResult MatchesGolden(const std::string& name, int width, int height,
                                         const std::vector<Color32>& pixels);

}  // namespace engine::test
