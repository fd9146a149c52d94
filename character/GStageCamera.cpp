#include "character/GStageCamera.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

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

void GStageCamera::SetRotation(float rot) {
    if (!std::isfinite(rot)) {
        engine::Log::Warning(engine::Concat("GStageCamera.SetRotation(", rot, ") on '", name(),
                                            "' refused: a yaw is a finite number of degrees"));
        return;
    }
    curRot = rot;
}

void GStageCamera::Update() {
    const engine::Gyroscope& gyro = engine::Input::gyro();
    // A reading that is not a number says nothing about the tilt.
    if (gyro.enabled && isGyro && std::isfinite(gyro.rotationRateUnbiased.y)) {
        // The rate is added per frame, not scaled by the frame time.
        curRot += gyro.rotationRateUnbiased.y * kGyroFactor;
        curRot = std::min(std::max(curRot, minRot), maxRot);
    }
    // minRot, maxRot or centerRot set to a number that is not finite: turning towards it would
    // leave the rig, and the camera's view, with no rotation at all.
    if (!std::isfinite(curRot)) {
        if (!reportedBadYaw_) {
            reportedBadYaw_ = true;
            engine::Log::Warning(engine::Concat("GStageCamera on '", name(), "': the wanted yaw ", curRot,
                                                " is not a finite number; the rig keeps its rotation"));
        }
        return;
    }
    reportedBadYaw_ = false;
    engine::Transform* rig = transform();
    const glm::quat wanted = engine::EulerToQuat(glm::vec3(x, curRot, z));
    rig->SetLocalRotation(engine::Slerp(rig->localRotation(), wanted, kEaseRate * engine::Time::deltaTime()));
}
