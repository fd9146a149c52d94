#include "engine/math/Matrix.h"

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "tests/engine/math/MathExpect.h"

namespace engine {
namespace {

using test::Near;

TEST(Matrix, TrsScalesThenRotatesThenMoves) {
    glm::mat4 m = TRS(glm::vec3(10, 0, 0), EulerToQuat(glm::vec3(0, 90, 0)), glm::vec3(2, 2, 2));
    // (0,0,1) scaled to (0,0,2), yawed right to (2,0,0), moved to (12,0,0).
    EXPECT_TRUE(Near(MultiplyPoint3x4(m, glm::vec3(0, 0, 1)), glm::vec3(12, 0, 0)));
    EXPECT_TRUE(Near(MultiplyPoint(m, glm::vec3(0, 0, 1)), glm::vec3(12, 0, 0)));
    EXPECT_TRUE(Near(MultiplyVector(m, glm::vec3(0, 0, 1)), glm::vec3(2, 0, 0)));
    EXPECT_TRUE(Near(MultiplyPoint3x4(Inverse(m), glm::vec3(12, 0, 0)), glm::vec3(0, 0, 1)));
    glm::mat4 composed = TranslateMatrix(glm::vec3(10, 0, 0)) *
                         RotateMatrix(EulerToQuat(glm::vec3(0, 90, 0))) * ScaleMatrix(glm::vec3(2.0f));
    EXPECT_TRUE(
        Near(MultiplyPoint3x4(composed, glm::vec3(1, 2, 3)), MultiplyPoint3x4(m, glm::vec3(1, 2, 3))));
}

TEST(Matrix, WorldToCameraLooksDownNegativeZ) {
    glm::vec3 position(0, 0, -10);
    glm::mat4 view = WorldToCameraMatrix(position, QuaternionIdentity());
    // A point in front of the camera (world +z of it) lies at negative camera z.
    EXPECT_TRUE(Near(MultiplyPoint3x4(view, glm::vec3(0, 0, 0)), glm::vec3(0, 0, -10)));
    EXPECT_TRUE(Near(MultiplyPoint3x4(view, glm::vec3(1, 2, -10)), glm::vec3(1, 2, 0)));

    // A camera yawed right at the origin sees world +x straight ahead, world -z on its right.
    glm::mat4 yawed = WorldToCameraMatrix(glm::vec3(0.0f), EulerToQuat(glm::vec3(0, 90, 0)));
    EXPECT_TRUE(Near(MultiplyPoint3x4(yawed, glm::vec3(5, 0, 0)), glm::vec3(0, 0, -5)));
    EXPECT_TRUE(Near(MultiplyPoint3x4(yawed, glm::vec3(0, 0, -1)), glm::vec3(1, 0, 0)));
    // The z flip makes the view matrix mirror: its determinant is -1.
    EXPECT_NEAR(glm::determinant(yawed), -1.0f, 1e-5f);
}

TEST(Matrix, PerspectiveMapsNearAndFarToMinusOneAndOne) {
    glm::mat4 proj = Perspective(60.0f, 2.0f, 0.5f, 100.0f);
    EXPECT_NEAR(MultiplyPoint(proj, glm::vec3(0, 0, -0.5f)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(MultiplyPoint(proj, glm::vec3(0, 0, -100.0f)).z, 1.0f, 1e-4f);
    // The top edge of a 60 degree vertical field at depth d is at y = d * tan(30).
    float d = 10.0f;
    float top = d * std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(MultiplyPoint(proj, glm::vec3(0, top, -d)).y, 1.0f, 1e-5f);
    EXPECT_NEAR(MultiplyPoint(proj, glm::vec3(2.0f * top, 0, -d)).x, 1.0f, 1e-5f);  // aspect 2
}

TEST(Matrix, OrthoMapsTheBoxToTheClipCube) {
    glm::mat4 proj = Ortho(-4, 4, -2, 2, 1, 11);
    EXPECT_TRUE(Near(MultiplyPoint(proj, glm::vec3(-4, -2, -1)), glm::vec3(-1, -1, -1)));
    EXPECT_TRUE(Near(MultiplyPoint(proj, glm::vec3(4, 2, -11)), glm::vec3(1, 1, 1)));
    EXPECT_TRUE(Near(MultiplyPoint(proj, glm::vec3(0, 0, -6)), glm::vec3(0, 0, 0)));
}

TEST(Matrix, GpuProjectionKeepsTheDeviceConventionForScreenAndTextures) {
    // OpenGL ES: clip z -1..1 and row 0 at the bottom of screens and targets alike, so neither
    // target kind changes the projection (docs/math.md).
    glm::mat4 proj = Perspective(60.0f, 1.0f, 1.0f, 50.0f);
    float top = 5.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    glm::vec3 nearTop(0, top / 5.0f, -1.0f);  // on the top edge at the near plane
    for (bool intoTexture : {false, true}) {
        glm::mat4 device = GetGPUProjectionMatrix(proj, intoTexture);
        EXPECT_TRUE(Near(MultiplyPoint(device, nearTop), glm::vec3(0, 1, -1), 1e-4f)) << intoTexture;
        EXPECT_NEAR(MultiplyPoint(device, glm::vec3(0, 0, -50.0f)).z, 1.0f, 1e-4f) << intoTexture;
    }
    // The centre of a camera's view maps to the centre of its image.
    glm::mat4 view = WorldToCameraMatrix(glm::vec3(3, 4, 5), EulerToQuat(glm::vec3(30, 60, 0)));
    glm::vec3 ahead = glm::vec3(3, 4, 5) + EulerToQuat(glm::vec3(30, 60, 0)) * glm::vec3(0, 0, 10);
    glm::vec3 clip = MultiplyPoint(GetGPUProjectionMatrix(proj, true) * view, ahead);
    EXPECT_NEAR(clip.x, 0.0f, 1e-4f);
    EXPECT_NEAR(clip.y, 0.0f, 1e-4f);
    EXPECT_GT(clip.z, -1.0f);
    EXPECT_LT(clip.z, 1.0f);
}

}  // namespace
}  // namespace engine
