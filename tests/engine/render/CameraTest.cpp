/*
 * Checks how a camera turns its settings into matrices and pixel positions, how it follows a
 * target texture, and which camera counts as the main one. The fixture resets the runtime before
 * and after each test, sets an 800 x 400 screen and puts one camera on a new node. That screen has
 * the aspect 2, on which the expected numbers rest. Tests change the camera or its transform and
 * read the results straight back, without stepping the runtime.
 */
#include <gtest/gtest.h>

#include "engine/math/Matrix.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// The tolerance is absolute and applies to each component, so for screen points it counts pixels
// in x and y but world units in z.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Screen::SetResolution(800, 400);
        node = Node::Create("Camera");
        camera = node->AddComponent<Camera>();
    }
    void TearDown() override { Runtime::Reset(); }

    // Plain pointers that the fixture never deletes; SetUp assigns them anew for each test.
    Node* node = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, PerspectiveRoundTripsAcrossPlacements) {
    struct Case {
        glm::vec3 position;
        glm::vec3 euler;
    };
    const Case cases[] = {{{0, 0, 0}, {0, 0, 0}}, {{3, -2, 5}, {0, 90, 0}}, {{1, 1, 1}, {30, 45, 10}}};
    const glm::vec3 screens[] = {{400, 200, 5}, {0, 0, 0.5f}, {799, 399, 900}, {123, 321, 17}};
    for (const Case& c : cases) {
        node->transform()->SetPosition(c.position);
        node->transform()->SetRotation(EulerToQuat(c.euler));
        for (glm::vec3 screen : screens) {
            const glm::vec3 world = camera->ScreenToWorldPoint(screen);
            // Floats near 900 lie about 6e-5 apart and two matrix trips add to that, so this
            // allows more than the default 1e-3.
            ExpectNear(camera->WorldToScreenPoint(world), screen, 2e-2f);
            // z is the distance in front of the camera, along its forward axis.
            EXPECT_NEAR(glm::dot(world - c.position, node->transform()->forward()), screen.z, 1e-2f);
        }
    }
}

TEST_F(CameraTest, ProjectionFollowsSettingsUntilSet) {
    camera->SetFieldOfView(90.0f);
    const glm::mat4 p = camera->projectionMatrix();
    EXPECT_NEAR(p[1][1], 1.0f, 1e-5f) << "cot(45 degrees)";
    EXPECT_NEAR(p[0][0], 0.5f, 1e-5f) << "divided by the aspect 2";
    // glm indexes columns first, so this is column 2, row 3. The -1 there makes clip w equal to
    // -z, because camera space looks down its negative z axis; the plane distances below are
    // negated for the same reason.
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    // Near maps to clip z -1 and far to +1.
    EXPECT_NEAR(MultiplyPoint(p, {0, 0, -camera->nearClipPlane()}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(MultiplyPoint(p, {0, 0, -camera->farClipPlane()}).z, 1.0f, 1e-4f);

    const glm::mat4 custom = Ortho(-1, 1, -1, 1, 0.1f, 10);
    camera->SetProjectionMatrix(custom);
    // While a custom matrix is set the new angle has no effect on it, but it is stored. After the
    // reset the matrix is built from 30 degrees, and its [1][1] is cot(15 degrees), about 3.73.
    camera->SetFieldOfView(30.0f);
    EXPECT_EQ(camera->projectionMatrix(), custom);
    camera->ResetProjectionMatrix();
    EXPECT_NEAR(camera->projectionMatrix()[1][1], 1.0f / std::tan(glm::radians(15.0f)), 1e-4f);

    // An explicit aspect holds until ResetAspect, which goes back to the screen's 800 / 400 = 2.
    camera->SetAspect(1.0f);
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
}

TEST_F(CameraTest, OrthographicCornersAndViewportRect) {
    camera->SetOrthographic(true);
    // The size is half the visible height, so y runs from -2 to 2 and, at the aspect 2, x from -4
    // to 4. That puts {4, 2} on the corner {800, 400}.
    camera->SetOrthographicSize(2.0f);
    ExpectNear(camera->WorldToScreenPoint({4, 2, 3}), {800, 400, 3});
    ExpectNear(camera->WorldToScreenPoint({-4, -2, 3}), {0, 0, 3});
    const Ray ray = camera->ScreenPointToRay({800, 400, 0});
    ExpectNear(ray.direction(), {0, 0, 1});
    // An orthographic ray starts on the near plane beneath its pixel, not at the camera's
    // position.
    ExpectNear(ray.origin(), {4, 2, camera->nearClipPlane()});

    // The right half of the screen: its own aspect and pixel offsets.
    camera->SetRect(Rect(0.5f, 0.0f, 0.5f, 1.0f));
    // The rect is in fractions of the screen: 0.5 * 800 = 400 for both x and width. A point
    // straight ahead then lands at 400 + 400 / 2 = 600 on the screen, but still at 0.5 in the
    // viewport.
    EXPECT_EQ(camera->pixelRect(), Rect(400, 0, 400, 400));
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 1}), {600, 200, 1});
    ExpectNear(camera->WorldToViewportPoint({0, 0, 1}), {0.5f, 0.5f, 1});
}

TEST_F(CameraTest, TargetTextureSetsThePixelSizeAndIsHeldWeakly) {
    RenderTexture* target = RenderTexture::Create(64, 32);
    camera->SetTargetTexture(target);
    EXPECT_EQ(camera->pixelWidth(), 64);
    EXPECT_EQ(camera->pixelHeight(), 32);
    // The camera is not told of the destruction; its reference has to read as null by itself, and
    // the pixel size then comes from the screen again.
    Object::DestroyImmediate(target);
    EXPECT_EQ(camera->targetTexture(), nullptr);
    EXPECT_EQ(camera->pixelWidth(), 800) << "back on the screen";
}

TEST_F(CameraTest, WorldToCameraFlipsZ) {
    node->transform()->SetPosition({0, 0, -10});
    ExpectNear(MultiplyPoint3x4(camera->worldToCameraMatrix(), {0, 0, 0}), {0, 0, -10});
    ExpectNear(MultiplyPoint3x4(camera->cameraToWorldMatrix(), {0, 0, -10}), {0, 0, 0});
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr) << "untagged";
    Node* second = Node::Create("Second");
    second->SetTag("MainCamera");
    auto* secondCamera = second->AddComponent<Camera>();
    // Tagged after the second camera but enabled before it: the order of enabling decides, not the
    // order of tagging.
    node->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), camera) << "enabled first";
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), secondCamera);
    camera->SetEnabled(true);
    EXPECT_EQ(Camera::main(), secondCamera) << "re-enabling puts it last";

    secondCamera->SetDepth(-5.0f);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{secondCamera, camera}));
    // Destroying the node takes its camera out of the list at once, so the remaining tagged camera
    // becomes the main one.
    Object::DestroyImmediate(second);
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

}  // namespace
}  // namespace engine
