#pragma once

#include "engine/scene/Behaviour.h"

// Makes a speed-line sprite flicker by mirroring it horizontally (negating its local x scale)
// every maxDT seconds.
class SpeedLine final : public engine::Behaviour {
    ENGINE_COMPONENT(SpeedLine)

  public:
    // --- Authored ---
    float maxDT = 0.1f;

    // --- Run time ---
    // Seconds since the last flip.
    float curDT = 0.0f;

  protected:
    void Update() override;
};
