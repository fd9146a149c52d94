#pragma once

#include <array>
#include <string>

#include "engine/scene/Behaviour.h"

// A testers' readout: the frame rate measured over short spans of real time, the device's memory
// and processor count and the processor type, as three red lines in the top-left corner of the
// immediate-mode overlay.
class ShowFps final : public engine::Behaviour {
    ENGINE_COMPONENT(ShowFps)

  public:
    // Shown after "FPS:" in place of the rate while not empty; shared by every instance.
    static std::string str;

    // The three lines as drawn this frame.
    std::array<std::string, 3> Lines() const;

    // --- Authored ---
    // Seconds of real time per measurement.
    float f_UpdateInterval = 0.5f;

    // --- Run time ---
    float f_LastInterval = 0.0f;
    int i_Frames = 0;
    float f_Fps = 0.0f;
    int mem = 0;
    int proCount = 0;
    std::string cpuType;

  protected:
    void Start() override;
    void Update() override;
    // Queues the lines for the overlay pass that ends this frame.
    void LateUpdate() override;
};
