/*
 * Checks how TvCameraController moves and turns its node from simulated input. Input is set first
 * and acts in the next frame, so a Step comes between a change and its check.
 */
#include <gtest/gtest.h>

#include "cinematics/TvCameraController.h"
#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

using TvCameraControllerTest = engine::test::EngineFixture;

TEST_F(TvCameraControllerTest, AxesMoveTheRigInItsOwnAxesAndADragYawsIt) {
    engine::Node* rig = engine::Node::Create("FreeCamera");
    rig->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});  // facing +x
    rig->AddComponent<TvCameraController>();
    engine::Input::SimulateAxis("Vertical", 1.0f);
    engine::Input::SimulateAxis("Horizontal", 0.5f);
    Step();
    glm::vec3 p = rig->transform()->position();
    // A full axis moves 0.1 per frame. At yaw 90 forward is +x and right is -z, so the half axis
    // gives 0.5 * 0.1 = 0.05 towards -z.
    EXPECT_NEAR(p.x, 0.1f, 1e-5f);
    EXPECT_NEAR(p.z, -0.05f, 1e-5f);
    engine::Input::SimulateAxis("Vertical", 0.0f);
    engine::Input::SimulateAxis("Horizontal", 0.0f);

    engine::Input::SimulateMouseDown(0, {200.0f, 100.0f});
    Step();
    engine::Input::SimulateMouseMove({150.0f, 300.0f});
    Step();
    // 50 pixels to the left: 5 degrees of yaw, no pitch from the vertical movement.
    glm::vec3 euler = rig->transform()->eulerAngles();
    EXPECT_NEAR(euler.y, 95.0f, 1e-3f);
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    engine::Input::SimulateMouseUp(0, {150.0f, 300.0f});
    Step();
    // With the button up this must not turn the rig; as a drag, 150 pixels would add 15 degrees.
    engine::Input::SimulateMouseMove({0.0f, 0.0f});
    Step();
    EXPECT_NEAR(rig->transform()->eulerAngles().y, 95.0f, 1e-3f);
}

}  // namespace
