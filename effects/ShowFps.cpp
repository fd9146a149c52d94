/*
 * Measures the frame rate over spans of real time and draws it with device facts as overlay
 * labels. Start reads the device once and opens the first span, Update counts frames and closes a
 * span when it is long enough, and LateUpdate queues the strings that Lines builds from those
 * results.
 */
#include "effects/ShowFps.h"

#include <cstdio>

#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/render/Gui.h"

std::string ShowFps::str;

namespace {

constexpr int kFontSize = 20;
constexpr float kLineWidth = 400.0f;
constexpr float kLineHeight = 100.0f;
constexpr float kLineStep = 50.0f;

}  // namespace

void ShowFps::Start() {
    f_LastInterval = engine::Time::realtimeSinceStartup();
    i_Frames = 0;
    const engine::DeviceInfo& device = engine::Platform::Current().device;
    mem = device.systemMemoryMB;
    proCount = device.processorCount;
    cpuType = device.processorType;
}

void ShowFps::Update() {
    ++i_Frames;
    const float now = engine::Time::realtimeSinceStartup();
    if (now > f_LastInterval + f_UpdateInterval) {
        // Divides by the time really elapsed, not the nominal interval: 31 frames in 0.516 s give
        // about 60.08.
        f_Fps = static_cast<float>(i_Frames) / (now - f_LastInterval);
        i_Frames = 0;
        f_LastInterval = now;
    }
}

std::array<std::string, 3> ShowFps::Lines() const {
    // Until the first span closes f_Fps is still 0, so the line reads "FPS:0.00" unless str is
    // set.
    std::string rate = str;
    if (rate.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(f_Fps));
        rate = text;
    }
    return {"FPS:" + rate, "mem:" + std::to_string(mem) + " pro:" + std::to_string(proCount),
            "cpu:" + cpuType};
}

void ShowFps::LateUpdate() {
    // The overlay's style is shared by everything queued this frame: set ours, then put it back.
    const engine::Color color = engine::Gui::color();
    const int fontSize = engine::Gui::fontSize();
    engine::Gui::SetColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    engine::Gui::SetFontSize(kFontSize);
    const std::array<std::string, 3> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        engine::Gui::Label(engine::Rect(0.0f, kLineStep * static_cast<float>(i), kLineWidth, kLineHeight),
                           lines[i]);
    }
    engine::Gui::SetColor(color);
    engine::Gui::SetFontSize(fontSize);
}
