#pragma once

#include "engine/core/Clock.h"

#include <memory>

// Frame time, advanced by the frame loop (Runtime::Step). Read anywhere on the main thread.
//
// - deltaTime: scaled seconds of this frame, the real delta clamped to maximumDeltaTime and
//   multiplied by timeScale. Inside a fixed step it reads fixedDeltaTime, and time reads fixedTime,
//   so physics code needs no special case.
// - unscaledDeltaTime / unscaledTime: the frame's real delta as given to Step, unclamped and unscaled.
// - realtimeSinceStartup: the injectable clock, read live, since the last Runtime::Reset (or start).
// - timeSinceLevelLoad: scaled time since the last single-mode scene load.
namespace engine {

class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float timeSinceLevelLoad();
    static float fixedTime();
    static double fixedTimeAsDouble();
    static float fixedDeltaTime();
    static float timeScale();
    static float maximumDeltaTime();
    // Frames begun since start-up; the first frame is 1. Zero before any frame ran.
    static int frameCount();
    static bool inFixedTimeStep();

    // Negative values are clamped to 0.
    static void SetTimeScale(float scale);
    // Must be positive; the default is 0.02 s.
    static void SetFixedDeltaTime(float seconds);
    // Caps the scaled delta (and so the number of fixed steps) after a stall; the default is 1/3 s.
    static void SetMaximumDeltaTime(float seconds);
};

namespace detail {

// The frame loop's side of Time.
struct TimeState {
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double timeScale = 1.0;
    double levelLoadTime = 0.0;
    double startupRealtime = 0.0;
    int frameCount = 0;
    bool inFixedStep = false;
    bool inFrame = false;  // Runtime::Step is running
};

TimeState& MutableTime();
// Scaled time of the frame itself (not fixedTime, even inside a fixed step).
inline double FrameTime() {
    return MutableTime().time;
}
inline bool InFrame() {
    return MutableTime().inFrame;
}
void ResetTime(double startupRealtime);

// The clock behind realtimeSinceStartup and real-time waits (Runtime::clock is its public face):
// the injected one, or the built-in ManualClock the frame loop advances.
Clock& CurrentClock();
// The built-in clock while no other clock is injected, else null.
ManualClock* BuiltInClockInUse();
// Injects a clock (null: back to the built-in one); realtimeSinceStartup keeps counting from where
// it was under the new clock.
void InjectClock(std::shared_ptr<Clock> clock);
// Back to the built-in clock, set to 0.
void ResetClock();

}  // namespace detail
}  // namespace engine
