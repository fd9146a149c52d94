/*
 * Keeps the engine's one time state and exposes it through read accessors and a few checked
 * setters. Runtime advances the state each frame, and while it runs a fixed step the general time
 * and delta readings switch to the fixed clock. Values are kept as doubles and narrowed only on
 * return.
 */
#include "engine/runtime/Time.h"

#include "engine/runtime/Runtime.h"

#include <algorithm>

namespace engine {

namespace detail {

TimeState& MutableTime() {
    static TimeState state;
    return state;
}

void ResetTime(double startupRealtime) {
    MutableTime() = TimeState{};
    MutableTime().startupRealtime = startupRealtime;
}

}  // namespace detail

namespace {
const detail::TimeState& State() {
    return detail::MutableTime();
}
}  // namespace

float Time::deltaTime() {
    return static_cast<float>(State().inFixedStep ? State().fixedDeltaTime : State().deltaTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(State().unscaledDeltaTime);
}
float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    // With frame time at 0.05 and steps of 0.02, FixedUpdate sees 0.02, then 0.04, not 0.05.
    return State().inFixedStep ? State().fixedTime : State().time;
}
float Time::unscaledTime() {
    return static_cast<float>(State().unscaledTime);
}
double Time::unscaledTimeAsDouble() {
    return State().unscaledTime;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}
double Time::realtimeSinceStartupAsDouble() {
    return Runtime::clock().Now() - State().startupRealtime;
}
float Time::timeSinceLevelLoad() {
    return static_cast<float>(timeAsDouble() - State().levelLoadTime);
}
float Time::fixedTime() {
    return static_cast<float>(State().fixedTime);
}
double Time::fixedTimeAsDouble() {
    return State().fixedTime;
}
float Time::fixedDeltaTime() {
    return static_cast<float>(State().fixedDeltaTime);
}
float Time::timeScale() {
    return static_cast<float>(State().timeScale);
}
float Time::maximumDeltaTime() {
    return static_cast<float>(State().maximumDeltaTime);
}
int Time::frameCount() {
    return State().frameCount;
}
bool Time::inFixedTimeStep() {
    return State().inFixedStep;
}

void Time::SetTimeScale(float scale) {
    // Negative scales become 0, and so does NaN, because max keeps its first argument when the
    // comparison fails.
    detail::MutableTime().timeScale = std::max(0.0f, scale);
}

void Time::SetFixedDeltaTime(float seconds) {
    // A step of zero would keep the fixed-step loop in Runtime from ever ending.
    if (seconds > 0.0f) {
        detail::MutableTime().fixedDeltaTime = seconds;
    }
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f) {
        detail::MutableTime().maximumDeltaTime = seconds;
    }
}

}  // namespace engine
