#include "character/GStageCamera.h"

#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace {

// Gyroscope rate (in the platform's units, about the device's y axis) to degrees of yaw per frame.
constexpr float kGyroFactor = -0.1f;
// The share of the remaining turn taken per second of frame time.
constexpr float kEaseRate = 3.0f;

}  // namespace

void GStageCamera::Awake() {
    curRot = centerRot;
    // The authoring tool has no sensor worth reading; a device always gets one.
    engine::Input::gyro().enabled = !engine::Platform::Current().IsEditor();
    const glm::vec3 euler = transform()->localEulerAngles();
    x = euler.x;
    z = euler.z;
}

void GStageCamera::Update() {
    const engine::Gyroscope& gyro = engine::Input::gyro();
    if (gyro.enabled && isGyro) {
        // The rate is added per frame, not scaled by the frame time.
        curRot += gyro.rotationRateUnbiased.y * kGyroFactor;
        curRot = std::min(std::max(curRot, minRot), maxRot);
    }
    engine::Transform* rig = transform();
    const glm::quat wanted = engine::EulerToQuat(glm::vec3(x, curRot, z));
    rig->SetLocalRotation(engine::Slerp(rig->localRotation(), wanted, kEaseRate * engine::Time::deltaTime()));
}
