/*
 * Each frame moves the rig by the input axes, then turns it by the current drag.
 */
#include "cinematics/TvCameraController.h"

#include "engine/input/Input.h"
#include "engine/scene/Transform.h"

void TvCameraController::Update() {
    engine::Transform* rig = transform();
    rig->Translate(glm::vec3(engine::Input::GetAxis("Horizontal") * speed, 0.0f,
                             engine::Input::GetAxis("Vertical") * speed));
    if (engine::Input::GetMouseButtonDown(0)) {
        dragStartPointer_ = engine::Input::mousePosition();
        dragStartEuler_ = rig->eulerAngles();
    }
    if (engine::Input::GetMouseButton(0)) {
        // Measured from the press, not from the last frame: a pointer 50 pixels left of its start
        // gives a yaw of +5 degrees.
        float yaw = (dragStartPointer_.x - engine::Input::mousePosition().x) * 0.1f;
        rig->SetEulerAngles(dragStartEuler_ + glm::vec3(0.0f, yaw, 0.0f));
    }
}
