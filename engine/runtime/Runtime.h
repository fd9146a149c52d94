#pragma once

#include "engine/core/Clock.h"

#include <functional>
#include <memory>

namespace engine {

// Points of the frame where other layers plug in per-frame work (input, physics, asset
// completions, animation, rendering, overlays). See Runtime::Step for where each one runs.
enum class FramePoint {
    FrameStart,       // after time advanced, before anything else: input sampling, network drain
    PhysicsStep,      // once per fixed step, after FixedUpdate: physics step and trigger contacts
    AfterFixedSteps,  // once, after the last fixed step of the frame
    BeforeUpdate,     // after Start: asynchronous completions (fetches, bundle loads), event system
    Animation,        // after the per-frame tasks: animators, tweens driven by the engine
    Render,           // after LateUpdate: cameras render, then their post-process hooks
    Overlay,          // after cameras: screen overlays (frame-rate display, loading view)
    EndOfFrame,       // after end-of-frame tasks, before deferred destruction: frame capture
};
inline constexpr int kFramePointCount = 8;

// The frame loop. Everything is static: there is one engine per process, driven from the main
// thread by the player (or by a test).
class Runtime {
  public:
    // Runs exactly one frame whose real delta is deltaSeconds (negative or NaN counts as 0):
    //
    //   1. time advances (frameCount, delta clamped to maximumDeltaTime and scaled, unscaled delta);
    //      the built-in manual clock advances by deltaSeconds;       FramePoint::FrameStart
    //   2. fixed steps while fixedTime + fixedDeltaTime <= time: FixedUpdate hooks,
    //      FramePoint::PhysicsStep, then tasks waiting for the fixed step; FramePoint::AfterFixedSteps
    //   3. Start of components enabled since the last Start phase (and of those they enable)
    //   4. FramePoint::BeforeUpdate, then Update hooks
    //   5. stepped tasks waiting a frame, seconds (scaled, then real time), a condition or an operation
    //   6. FramePoint::Animation, then LateUpdate hooks
    //   7. FramePoint::Render (cameras, post-process), FramePoint::Overlay
    //   8. tasks waiting for the end of the frame; FramePoint::EndOfFrame
    //   9. deferred destruction (Object::Destroy), then the scene loads and unloads asked for
    //
    // Refused (error in the log) when called from inside a frame.
    static void Step(double deltaSeconds);
    // One frame whose delta is the clock's time since the previous StepRealtime (0 the first time).
    static void StepRealtime();
    static bool inFrame();

    // Tears down every scene and node (their disable and destroy hooks run), stopped tasks, queued
    // work, frame hooks, time, screen and application settings, and the clock; then runs the reset
    // handlers. Tests call it so each starts from a clean engine. Refused inside a frame.
    static void Reset();

    // The clock behind realtimeSinceStartup and real-time waits. By default a built-in ManualClock
    // that Step advances by each frame's delta, so runs are exactly repeatable; the windowed player
    // installs a SteadyClock. Passing null goes back to the built-in clock.
    static Clock& clock();
    static void SetClock(std::shared_ptr<Clock> clock);
    // The built-in clock while it is in use, else null.
    static ManualClock* manualClock();

    // Registers per-frame work at a point; lower order runs first, ties in registration order.
    // Returns an id for RemoveFrameHook. Hooks added while their point runs start next frame.
    static int AddFrameHook(FramePoint point, std::function<void()> hook, int order = 0);
    static bool RemoveFrameHook(int id);

    // Runs at the end of every Reset, and is kept across resets: for subsystems with static state
    // of their own (an asset registry, the UI event system) to clear it.
    static int AddResetHandler(std::function<void()> handler);
    static void RemoveResetHandler(int id);

    // Seconds per frame the player should pace to: 1 / Application::targetFrameRate, or 0 when the
    // target is not positive (run as fast as possible).
    static double TargetFrameInterval();
};

// Registers a frame hook for the lifetime of the object.
class ScopedFrameHook {
  public:
    ScopedFrameHook() = default;
    ScopedFrameHook(FramePoint point, std::function<void()> hook, int order = 0)
        : id_(Runtime::AddFrameHook(point, std::move(hook), order)) {}
    ScopedFrameHook(ScopedFrameHook&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    ScopedFrameHook& operator=(ScopedFrameHook&& other) noexcept {
        if (this != &other) {
            Runtime::RemoveFrameHook(id_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    ~ScopedFrameHook() { Runtime::RemoveFrameHook(id_); }

  private:
    int id_ = 0;
};

}  // namespace engine
