/*
 * Brings the player's drawing up and down and runs its frame loop. StartGraphics installs a
 * device, then the render stage, then the optional recorder, and StopGraphics takes them down in
 * reverse. RunFrames picks its loop by whether a window was recorded at start: real time with a
 * window, a fixed delta without.
 */
#include "tools/tvshell/PlayerGraphics.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/RenderStage.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "tools/tvshell/SdlWindow.h"

namespace tvshell {

namespace {

// The window while it is the device's context (the device owns it).
SdlWindow*& Window() {
    static SdlWindow* window = nullptr;
    return window;
}

int RunWindowed(const PlayerOptions& options, SdlWindow& window) {
    // Without a limit the window runs until it closes; the default count that FramesToRun then
    // returns is not used.
    const bool limited = options.frames.has_value() || options.seconds.has_value();
    const int limit = FramesToRun(options);
    engine::Runtime::SetClock(std::make_shared<engine::SteadyClock>());
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    int frames = 0;
    while (window.PumpEvents() && (!limited || frames < limit)) {
        engine::Runtime::StepRealtime();
        window.Present();
        ++frames;
        // Asked again after every frame, so a target rate changed by the game takes effect at
        // once.
        double interval = engine::Runtime::TargetFrameInterval();
        if (interval <= 0.0) {
            interval = 1.0 / 60.0;
        }
        // The deadline advances from the previous deadline, not from now, so small oversleeps
        // don't add up. At 60 frames a second the deadlines fall near 16.7, 33.3 and 50 ms; if the
        // first frame ends at 40 ms, the schedule restarts there and the next deadline is 56.7.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        const auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;  // behind: do not race to catch up
        }
    }
    return frames;
}

}  // namespace

bool StartGraphics(const PlayerOptions& options, std::string& error) {
    engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
    if (options.noRender) {
        return true;
    }
    if (options.window) {
        auto window = SdlWindow::Create(options.screenWidth, options.screenHeight, "Tavrekosh", error);
        if (window == nullptr) {
            return false;
        }
        // Taken before the move below, which hands ownership to the device and leaves the local
        // pointer empty.
        Window() = window.get();
        engine::gl::Device::Install(std::move(window));
    } else if (!engine::gl::Device::available()) {
        auto context = engine::gl::EglContext::Create(error);
        if (context == nullptr) {
            return false;
        }
        engine::gl::Device::Install(std::move(context));
        if (!engine::gl::Device::available()) {
            error = "the OpenGL ES context could not be made current";
            return false;
        }
    }
    engine::RenderStage::Install();
    if (!options.framesOut.empty() &&
        !engine::FrameRecorder::Start(options.framesOut, options.frameEvery, error)) {
        return false;
    }
    return true;
}

void StopGraphics() {
    engine::FrameRecorder::Stop();
    engine::RenderStage::Uninstall();
    // Cleared before the device is shut down, so the pointer doesn't outlive the window it refers
    // to.
    Window() = nullptr;
    engine::gl::Device::Shutdown();
}

int RunFrames(const PlayerOptions& options) {
    if (Window() != nullptr) {
        return RunWindowed(options, *Window());
    }
    const int frames = FramesToRun(options);
    for (int frame = 0; frame < frames; ++frame) {
        engine::Runtime::Step(options.dt);
    }
    return frames;
}

}  // namespace tvshell
