/*
 * Keeps the frame times and the clock in two function-local statics and serves the public getters
 * from them. The values are held as doubles and narrowed to float only on return. Real time is
 * computed on each read, as the current clock less startupRealtime, so changing the clock has to
 * adjust that start. Nothing here locks.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace detail {

TimeState& MutableTime() {
    static TimeState state;
    return state;
}

void ResetTime(double startupRealtime) {
    // Puts the settings back to their defaults too, time scale and step lengths included.
    MutableTime() = TimeState{};
    MutableTime().startupRealtime = startupRealtime;
}

namespace {
struct Clocks {
    std::shared_ptr<Clock> injected;
    ManualClock builtIn;
};
Clocks& ClockState() {
    static Clocks clocks;
    return clocks;
}
}  // namespace

Clock& CurrentClock() {
    Clocks& clocks = ClockState();
    return clocks.injected ? *clocks.injected : static_cast<Clock&>(clocks.builtIn);
}

ManualClock* BuiltInClockInUse() {
    Clocks& clocks = ClockState();
    return clocks.injected ? nullptr : &clocks.builtIn;
}

void InjectClock(std::shared_ptr<Clock> clock) {
    // Must be read before the swap, while the old clock still answers. With 5 s elapsed and a new
    // clock at 100, the start becomes 95, and the next read gives 5 again.
    const double elapsed = Time::realtimeSinceStartupAsDouble();
    ClockState().injected = std::move(clock);
    MutableTime().startupRealtime = CurrentClock().Now() - elapsed;
}

void ResetClock() {
    // startupRealtime is left alone here; ResetTime is what takes a new start.
    ClockState().injected.reset();
    ClockState().builtIn.Set(0.0);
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
    // The double matters in long runs: near 100000 s, neighbouring floats are about 0.008 s apart.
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
    return detail::CurrentClock().Now() - State().startupRealtime;
}
float Time::timeSinceLevelLoad() {
    // Subtracted as doubles and narrowed last, so a short time since the load keeps its precision
    // late in a run.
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
    // The argument order also turns NaN into 0, since std::max returns its first argument when the
    // comparison is false.
    detail::MutableTime().timeScale = std::max(0.0f, scale);
}

void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative values and NaN are ignored, and the previous step stays in force.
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
