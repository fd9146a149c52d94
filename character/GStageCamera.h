#pragma once

#include "engine/scene/Behaviour.h"

// The camera rig of the character stage: turns about its vertical axis (yaw) within
// minRot..maxRot, to positions the scripts choose or by the phone's tilt read from the gyroscope,
// eased each frame. Angles are in degrees.
class GStageCamera final : public engine::Behaviour {
    ENGINE_COMPONENT(GStageCamera)

  public:
    void StartGyro() { isGyro = true; }
    void StopGyro() { isGyro = false; }
    void LookCenter() { curRot = centerRot; }
    void LookLeft() { curRot = minRot; }
    void LookRight() { curRot = maxRot; }
    // Not clamped: gyroscope steering brings it back into range. A yaw that is not a finite number
    // is refused with a warning.
    void SetRotation(float rot);

    // --- Authored ---
    float minRot = -10.0f;
    float maxRot = 10.0f;
    float centerRot = 0.0f;
    bool isGyro = false;

    // --- Run time ---
    // The wanted yaw.
    float curRot = 0.0f;
    // The rig's own pitch and roll, kept while it turns.
    float x = 0.0f;
    float z = 0.0f;

  protected:
    void Awake() override;
    void Update() override;

  private:
    bool reportedBadYaw_ = false;
};
