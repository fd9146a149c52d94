// The mirror camera fitted to its window: the rectangle's corners must land on the corners of the
// picture from wherever the eye is, on either side of the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/MirrorView.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Texture2D.h"
#include "engine/math/Matrix.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

class MirrorViewTest : public engine::test::EngineFixture {
  protected:
    // A mirror camera at `eye` over a plane node placed as given (10 x 10 in its own space).
    MirrorView* Mirror(glm::vec3 eye, glm::vec3 planePosition = glm::vec3(0.0f),
                       glm::quat planeRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                       glm::vec3 planeScale = glm::vec3(1.0f)) {
        engine::Screen::SetResolution(64, 64);
        plane = engine::Node::Create("Mirror");
        plane->transform()->SetPosition(planePosition);
        plane->transform()->SetRotation(planeRotation);
        plane->transform()->SetLocalScale(planeScale);
        engine::Node* node = engine::Node::Create("MirrorCamera");
        node->transform()->SetPosition(eye);
        camera = node->AddComponent<engine::Camera>();
        auto* mirror = node->AddComponent<MirrorView>();
        mirror->mirrorPlane = plane;
        return mirror;
    }
    // Where a world point lands in normalised device coordinates.
    glm::vec3 Ndc(glm::vec3 world) const {
        const glm::vec4 clip =
            camera->projectionMatrix() * camera->worldToCameraMatrix() * glm::vec4(world, 1.0f);
        return glm::vec3(clip) / clip.w;
    }
    // The plane's corners land on the picture's corners.
    void ExpectTheWindowFillsThePicture() const {
        for (float x : {-5.0f, 5.0f}) {
            for (float z : {-5.0f, 5.0f}) {
                const glm::vec3 ndc = Ndc(plane->transform()->TransformPoint(glm::vec3(x, 0.0f, z)));
                EXPECT_NEAR(std::fabs(ndc.x), 1.0f, 1e-4f) << "corner " << x << ", " << z;
                EXPECT_NEAR(std::fabs(ndc.y), 1.0f, 1e-4f) << "corner " << x << ", " << z;
                EXPECT_GT(ndc.z, -1.0f) << "beyond the near plane";
            }
        }
    }

    engine::Node* plane = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(MirrorViewTest, AnEyeOverTheMiddleGetsASymmetricFrustum) {
    MirrorView* mirror = Mirror({0.0f, 5.0f, 0.0f});
    Step();
    EXPECT_EQ(mirror->mirrorCamera.Get(), camera);
    const glm::mat4 projection = camera->projectionMatrix();
    EXPECT_NEAR(projection[2][0], 0.0f, 1e-6f);
    EXPECT_NEAR(projection[2][1], 0.0f, 1e-6f);
    // l = -r = -n and b = -t = -n at a distance of 5 from a 10-wide window.
    EXPECT_NEAR(projection[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(projection[1][1], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(projection[2][3], -1.0f);
    ExpectTheWindowFillsThePicture();
    // The window's centre straight ahead, 5 in front.
    const glm::vec3 centre = engine::MultiplyPoint3x4(camera->worldToCameraMatrix(), glm::vec3(0.0f));
    EXPECT_NEAR(glm::distance(centre, glm::vec3(0.0f, 0.0f, -5.0f)), 0.0f, 1e-5f);

    // Turned to look down at the centre, the field of view estimated from width plus height.
    EXPECT_NEAR(glm::distance(mirror->transform()->forward(), glm::vec3(0.0f, -1.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(camera->fieldOfView(), std::atan(20.0f / std::sqrt(75.0f)) * 57.29578f, 1e-3f);
}

TEST_F(MirrorViewTest, AnEyeToTheSideGetsAnAsymmetricFrustumThroughTheSameEdges) {
    Mirror({3.0f, 5.0f, 0.0f});
    Step();
    const glm::mat4 projection = camera->projectionMatrix();
    // l = -8n/5, r = 2n/5: (r + l) / (r - l) = -0.6.
    EXPECT_NEAR(projection[2][0], -0.6f, 1e-5f);
    EXPECT_NEAR(projection[2][1], 0.0f, 1e-6f);
    ExpectTheWindowFillsThePicture();
}

TEST_F(MirrorViewTest, EitherSideOfTheWindowFacesTheEye) {
    const struct {
        const char* what;
        glm::vec3 eye;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    } cases[] = {
        {"above", {1.0f, 4.0f, -2.0f}, {0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}},
        {"below: the flipped corners", {1.0f, -4.0f, -2.0f}, {0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}},
        {"an upright mirror, in front",
         {0.5f, 1.5f, -6.0f},
         {0, 1, 2},
         engine::EulerToQuat({-90, 0, 0}),
         {0.2f, 1, 0.3f}},
        {"an upright mirror, behind",
         {0.5f, 1.5f, 9.0f},
         {0, 1, 2},
         engine::EulerToQuat({-90, 0, 0}),
         {0.2f, 1, 0.3f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mirror(c.eye, c.position, c.rotation, c.scale);
        Step();
        ExpectTheWindowFillsThePicture();
        // Camera space looks down -z: the plane is in front, at the eye's distance from it.
        const glm::vec3 centre = engine::MultiplyPoint3x4(camera->worldToCameraMatrix(), c.position);
        EXPECT_LT(centre.z, 0.0f);
        engine::Runtime::Reset();
    }
}

TEST_F(MirrorViewTest, TheNearPlaneMovesOntoTheWindow) {
    MirrorView* mirror = Mirror({0.0f, 5.0f, 0.0f});
    mirror->setNearClipPlane = true;
    Step();
    EXPECT_NEAR(camera->nearClipPlane(), 4.99f, 1e-5f);
    // Points on the window sit just beyond the near plane.
    EXPECT_NEAR(Ndc(glm::vec3(0.0f)).z, -1.0f, 0.01f);
    ExpectTheWindowFillsThePicture();
}

TEST_F(MirrorViewTest, WithoutAFrustumTheCameraKeepsWhatItHad) {
    MirrorView* mirror = Mirror({0.0f, 5.0f, 0.0f});
    mirror->estimateViewFrustum = false;
    Step();
    const glm::mat4 projection = camera->projectionMatrix();
    const glm::mat4 view = camera->worldToCameraMatrix();
    const float fieldOfView = camera->fieldOfView();

    mirror->transform()->SetPosition({4.0f, 0.0f, 1.0f});  // in the plane's own plane
    mirror->SetMatrix();
    EXPECT_EQ(camera->projectionMatrix(), projection);
    EXPECT_EQ(camera->worldToCameraMatrix(), view);

    mirror->transform()->SetPosition({1.0f, 2.0f, 1.0f});
    mirror->mirrorPlane = nullptr;
    mirror->SetMatrix();
    EXPECT_EQ(camera->projectionMatrix(), projection) << "no plane: nothing to fit";
    EXPECT_EQ(camera->fieldOfView(), fieldOfView);
}

// The window drawn as a quad of four coloured quarters, seen through an off-centre mirror camera:
// the quarters must fill the picture's quarters, meeting at its centre.
class MirrorViewPictureTest : public engine::test::RenderFixture {};

TEST_F(MirrorViewPictureTest, TheWindowFillsThePictureFromAnOffCentreEye) {
    using engine::Color32;
    engine::Texture2D* quarters = engine::Texture2D::Create(2, 2, "quarters");
    const Color32 colours[4] = {Color32(220, 40, 40, 255), Color32(40, 200, 60, 255),
                                Color32(50, 80, 230, 255), Color32(240, 210, 40, 255)};
    for (int i = 0; i < 4; ++i) {
        quarters->SetPixel32(i % 2, i / 2, colours[i]);
    }
    quarters->filterMode = engine::FilterMode::Point;
    quarters->Apply();
    engine::Material material(engine::Shader::Find("Unlit/Texture"), "window");
    material.SetMainTexture(quarters);

    // The plane's 10 x 10 square, facing up, clockwise seen from above.
    auto* quad = engine::AssetRegistry::Adopt(std::make_unique<engine::Mesh>("window"));
    quad->SetVertices({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}});
    quad->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const std::vector<std::uint32_t> triangles = {0, 1, 2, 0, 2, 3};
    quad->SetTriangles(triangles, 0);
    quad->RecalculateBounds();
    engine::Node* plane = engine::Node::Create("Mirror");
    plane->AddComponent<engine::MeshFilter>()->SetSharedMesh(quad);
    plane->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&material);

    engine::Node* eye = engine::Node::Create("MirrorCamera");
    eye->transform()->SetPosition({3.0f, 5.0f, 1.5f});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    eye->AddComponent<MirrorView>()->mirrorPlane = plane;
    engine::Runtime::Step(1.0 / 30.0);

    const std::vector<Color32> pixels = Screen();
    EXPECT_TRUE(engine::test::MatchesGolden("mirror-window", kSize, kSize, pixels));
    const int h = kSize / 2;
    EXPECT_EQ(pixels[(h - 1) * kSize + (h - 1)], colours[0]);
    EXPECT_EQ(pixels[(h - 1) * kSize + h], colours[1]);
    EXPECT_EQ(pixels[h * kSize + (h - 1)], colours[2]);
    EXPECT_EQ(pixels[h * kSize + h], colours[3]);
    EXPECT_EQ(pixels[0], colours[0]) << "no background left at the corners";
    EXPECT_EQ(pixels.back(), colours[3]);
}

}  // namespace
