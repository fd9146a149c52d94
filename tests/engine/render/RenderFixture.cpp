/*
 * Gives the render tests a headless GL device, ready-made meshes, pixel read-back and comparison
 * with golden pictures. The device is made once and kept for later tests, while the runtime, the
 * screen size and the render stage are set up anew for each test. The mesh builders hand their
 * result to AssetRegistry and return a plain pointer that callers must not delete. Pictures are
 * lists of pixels, row after row, with width * height entries.
 */
#include "tests/engine/render/RenderFixture.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <glm/gtc/constants.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderStage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"

namespace engine::test {

namespace {

// Replaces a file that is already there. If the path can't be opened the stream is in a failed
// state, the write does nothing and the result is false; missing folders are not created.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// TV_TEST_SOURCE_DIR has to come from the build as a string, so the golden pictures are found from
// the source tree.
std::string GoldenPath(const std::string& name) {
    return std::string(TV_TEST_SOURCE_DIR) + "/tests/engine/render/golden/" + name + ".png";
}

}  // namespace

// The first caller creates the device and later ones return at once. If the context can't be
// created nothing is installed, so the next call tries again.
bool EnsureHeadlessDevice(std::string& error) {
    if (gl::Device::available()) {
        return true;
    }
    auto context = gl::EglContext::Create(error);
    if (context == nullptr) {
        return false;
    }
    gl::Device::Install(std::move(context));
    return true;
}

void RenderFixture::SetUp() {
    // A machine without a usable context skips the test instead of failing it. GTEST_SKIP returns
    // from SetUp and the test body is left out, but googletest still calls TearDown, so Uninstall
    // then runs without an Install before it.
    if (std::string error; !EnsureHeadlessDevice(error)) {
        GTEST_SKIP() << error;
    }
    Runtime::Reset();
    Screen::SetResolution(kSize, kSize);
    RenderStage::Install();
}

void RenderFixture::TearDown() {
    // Undoes SetUp in reverse: the render stage goes before the runtime is reset.
    RenderStage::Uninstall();
    Runtime::Reset();
}

// half is half the edge length. Each face has four vertices of its own, because a corner needs a
// different normal for each of the three faces that meet there; that makes 24 vertices and 36
// indices.
Mesh* CubeMesh(float half) {
    Mesh* mesh = AssetRegistry::Adopt(std::make_unique<Mesh>("cube"));
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> triangles;
    const std::array<glm::vec3, 6> faces = {glm::vec3(1, 0, 0),  glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0),
                                            glm::vec3(0, -1, 0), glm::vec3(0, 0, 1),  glm::vec3(0, 0, -1)};
    for (const glm::vec3& n : faces) {
        // v is the face's up direction. On the top and bottom faces y would be parallel to the
        // normal and the cross product below would be zero, so z is used there.
        const glm::vec3 v = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::vec3 u = glm::cross(n, v);  // so that cross(v, u) = n: clockwise from outside
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const glm::vec2 corner :
             {glm::vec2(-1, -1), glm::vec2(-1, 1), glm::vec2(1, 1), glm::vec2(1, -1)}) {
            // For the face n = {0, 0, -1}, v is {0, 1, 0} and u is {1, 0, 0}; with half 0.5 the
            // first corner is {-0.5, -0.5, -0.5}, the bottom left as seen from outside.
            vertices.push_back((n + u * corner.x + v * corner.y) * half);
            normals.push_back(n);
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// Both counts are divisors below, so each must be at least 1; 0 would give NaN coordinates.
Mesh* SphereMesh(float radius, int rings, int sides) {
    Mesh* mesh = AssetRegistry::Adopt(std::make_unique<Mesh>("sphere"));
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    for (int ring = 0; ring <= rings; ++ring) {
        const float v = static_cast<float>(ring) / static_cast<float>(rings);
        const float polar = glm::pi<float>() * (1.0f - v);  // from the bottom pole up
        // Runs to sides inclusive: the last column repeats the first one's positions but has u =
        // 1, so the texture doesn't run backwards across the seam.
        for (int side = 0; side <= sides; ++side) {
            const float u = static_cast<float>(side) / static_cast<float>(sides);
            const float around = glm::two_pi<float>() * u;
            // A unit vector, so it serves as the normal and, times the radius, as the position.
            // Ring 0 has polar = pi, which gives y = -cos(pi) = 1; y falls to -1 at the last ring.
            const glm::vec3 n(std::sin(polar) * std::cos(around), -std::cos(polar),
                              std::sin(polar) * std::sin(around));
            vertices.push_back(n * radius);
            normals.push_back(n);
            uv.emplace_back(u, v);
        }
    }
    std::vector<std::uint32_t> triangles;
    const auto row = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t side = 0; side < static_cast<std::uint32_t>(sides); ++side) {
            // a and b are neighbours on one ring, c and d the vertices below them on the next.
            // With 8 sides a row holds 9 vertices, so ring 1, side 2 gives a = 11, b = 12, c = 20
            // and d = 21.
            const std::uint32_t a = ring * row + side;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + row;
            const std::uint32_t d = c + 1;
            // Both triangles are clockwise from outside. At each pole one ring's vertices share a
            // single position, so one of the two triangles there has no area.
            triangles.insert(triangles.end(), {a, d, c, a, b, d});
        }
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// Lies in the xy plane, 2 * half wide, and faces -z in both its normals and its winding. Both uv
// sets cover the whole texture.
Mesh* QuadMesh(float half) {
    Mesh* mesh = AssetRegistry::Adopt(std::make_unique<Mesh>("quad"));
    mesh->SetVertices({{-half, -half, 0.0f}, {-half, half, 0.0f}, {half, half, 0.0f}, {half, -half, 0.0f}});
    mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0.0f, 0.0f, -1.0f)));
    const std::vector<glm::vec2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->SetUV(uv);
    mesh->SetUV2(uv);
    mesh->SetTriangles(std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// The size is read but not returned; callers rely on the kSize square that SetUp gave the screen.
// A failed read is reported as a test failure.
std::vector<Color32> RenderFixture::Screen() {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
    EXPECT_TRUE(RenderStage::ReadScreen(width, height, pixels));
    return pixels;
}

std::vector<Color32> ReadTarget(RenderTexture* target) {
    // ReadPixels reads from the active target, so the target has to be made active first.
    // Afterwards none is active, whatever was before the call.
    RenderTexture::SetActive(target);
    Texture2D readBack(target->width(), target->height());
    EXPECT_TRUE(readBack.ReadPixels(0, 0, target->width(), target->height(), 0, 0));
    RenderTexture::SetActive(nullptr);
    std::vector<Color32> pixels;
    pixels.reserve(static_cast<std::size_t>(target->width()) * static_cast<std::size_t>(target->height()));
    for (int y = 0; y < target->height(); ++y) {
        for (int x = 0; x < target->width(); ++x) {
            pixels.push_back(readBack.GetPixel32(x, y));
        }
    }
    return pixels;
}

::testing::AssertionResult MatchesGolden(const std::string& name, int width, int height,
                                         const std::vector<Color32>& pixels) {
    const std::string golden = GoldenPath(name);
    // In update mode the picture is written as the new golden and the result is a success without
    // any comparison. Only the value 1 turns it on.
    if (const char* update = std::getenv("TV_UPDATE_GOLDEN");
        update != nullptr && std::string(update) == "1") {
        WriteFile(golden, ImageCodec::EncodePng(width, height, pixels.data()));
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage expected;
    std::string error;
    // A missing file yields no bytes just as an empty one does, so both end up here, with no text
    // from the decoder in the message.
    if (bytes.empty() || !ImageCodec::Decode(bytes, expected, error)) {
        return ::testing::AssertionFailure() << "no golden picture " << golden << " (" << error
                                             << "); run with TV_UPDATE_GOLDEN=1 to make it";
    }
    // Must come before the loop, which uses one index for both pixel lists.
    if (expected.width != width || expected.height != height) {
        return ::testing::AssertionFailure() << "golden " << golden << " is " << expected.width << "x"
                                             << expected.height << ", the picture " << width << "x" << height;
    }
    std::vector<Color32> diff(pixels.size());
    std::size_t beyond = 0;
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Color32& a = pixels[i];
        const Color32& b = expected.pixels[i];
        // The largest difference among the four channels, alpha included, so one channel alone can
        // put a pixel over the limit.
        const int d =
            std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        worst = std::max(worst, d);
        if (d > 2) {
            ++beyond;
            diff[i] = Color32(255, 0, 0, 255);
        } else {
            // Pixels that agree are shown at a quarter of the golden's brightness, so the red ones
            // stand out.
            diff[i] = Color32(b.r / 4, b.g / 4, b.b / 4, 255);
        }
    }
    // Up to one pixel in 200 may be off. Of 4096 pixels 20 pass, as 20 * 200 = 4000, and 21 fail,
    // as 21 * 200 = 4200.
    if (beyond * 200 <= pixels.size()) {
        return ::testing::AssertionSuccess();
    }
    // Both pictures go to the working directory, under absolute paths so that the message says
    // where to find them.
    const std::string actual = std::filesystem::absolute(name + ".actual.png").string();
    const std::string differing = std::filesystem::absolute(name + ".diff.png").string();
    WriteFile(actual, ImageCodec::EncodePng(width, height, pixels.data()));
    WriteFile(differing, ImageCodec::EncodePng(width, height, diff.data()));
    return ::testing::AssertionFailure()
           << beyond << " of " << pixels.size() << " pixels differ from " << golden
           << " by more than 2 (worst " << worst << "); the picture is " << actual
           << ", the differing pixels (red) " << differing;
}

}  // namespace engine::test
