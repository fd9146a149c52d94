/*
 * Drives the engine one frame at a time, calling lifecycle phases, task resumption and registered
 * hooks in a fixed order. Step takes a given delta and StepRealtime measures one from the clock;
 * both go through RunFrame, which updates the shared time state before any hook reads it. Hooks
 * and reset handlers live in one process-wide state, and a hook list being walked is never
 * resized: additions and removals wait until the walk ends. Reset is the way back to a fresh
 * engine, and like a frame it is refused while a frame runs.
 */
#include "engine/runtime/Runtime.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/task/TaskScheduler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace engine {

namespace {

struct FrameHook {
    int id;
    int order;
    std::function<void()> call;
    bool removed = false;
};

struct HookList {
    std::vector<FrameHook> hooks;
    std::vector<FrameHook> added;  // registered while the list runs
    // Above zero while RunHooks is going through hooks; adding and removing look at it to decide
    // whether they must defer.
    int walking = 0;
};

struct ResetHandler {
    int id;
    std::function<void()> call;
};

struct RuntimeState {
    bool hasLastRealtime = false;
    double lastRealtime = 0.0;
    std::array<HookList, kFramePointCount> points;
    // Ids begin at 1, leaving 0 to mean no hook, and Reset does not rewind them, so an id kept
    // from before a reset cannot match a newer hook.
    int nextHookId = 1;
    std::vector<ResetHandler> resetHandlers;
    int nextResetId = 1;
};

RuntimeState& State() {
    static RuntimeState state;
    return state;
}

const char* PointName(FramePoint point) {
    static constexpr const char* kNames[kFramePointCount] = {"FrameStart",   "PhysicsStep", "AfterFixedSteps",
                                                             "BeforeUpdate", "Animation",   "Render",
                                                             "Overlay",      "EndOfFrame"};
    return kNames[static_cast<int>(point)];
}

void InsertSorted(std::vector<FrameHook>& hooks, FrameHook hook) {
    // upper_bound lands after equal orders, which keeps ties in registration order: a new hook of
    // order 0 joining orders 0, 0, 5 goes in at index 2.
    auto at = std::upper_bound(hooks.begin(), hooks.end(), hook.order,
                               [](int order, const FrameHook& other) { return order < other.order; });
    hooks.insert(at, std::move(hook));
}

void RunHooks(FramePoint point) {
    HookList& list = State().points[static_cast<int>(point)];
    if (list.hooks.empty()) {
        return;
    }
    ++list.walking;
    for (std::size_t i = 0; i < list.hooks.size(); ++i) {
        if (list.hooks[i].removed) {
            continue;
        }
        // Each call is guarded separately, so one failing hook is logged and the ones after it
        // still run.
        try {
            list.hooks[i].call();
        } catch (const std::exception& error) {
            Log::Error(Concat("Exception in a frame hook at ", PointName(point), ": ", error.what()));
        } catch (...) {
            Log::Error(Concat("Exception in a frame hook at ", PointName(point), ": unknown exception"));
        }
    }
    // With no index in use any more, removed hooks can be erased and waiting ones merged in. A
    // hook both added and removed during the walk is dropped without having run.
    if (--list.walking == 0) {
        list.hooks.erase(std::remove_if(list.hooks.begin(), list.hooks.end(),
                                        [](const FrameHook& h) { return h.removed; }),
                         list.hooks.end());
        for (auto& hook : list.added) {
            if (!hook.removed) {
                InsertSorted(list.hooks, std::move(hook));
            }
        }
        list.added.clear();
    }
}

// Clears the in-frame flag however the frame is left, even by an exception. RunFrame creates it
// only after its nesting check, so a refused call cannot clear the flag of the frame around it.
struct FrameScope {
    FrameScope() { detail::MutableTime().inFrame = true; }
    ~FrameScope() { detail::MutableTime().inFrame = false; }
};

void RunFrame(double deltaSeconds, bool advanceClock) {
    if (Runtime::inFrame()) {
        Log::Error("Runtime::Step was called inside a frame; ignored.");
        return;
    }
    // Negated so that NaN, which fails every comparison, is caught along with negatives; infinity
    // needs its own test.
    if (!(deltaSeconds >= 0.0) || std::isinf(deltaSeconds)) {
        deltaSeconds = 0.0;
    }
    // Only Step moves the built-in clock. StepRealtime derived its delta from the clock's own
    // reading, so advancing here would count that time twice. The pointer is null while an
    // injected clock is in use.
    ManualClock* builtIn = detail::BuiltInClockInUse();
    if (advanceClock && builtIn != nullptr) {
        builtIn->Advance(deltaSeconds);
    }
    FrameScope scope;
    detail::TimeState& time = detail::MutableTime();
    auto& scheduler = detail::TaskScheduler::Instance();
    using detail::Lifecycle;

    time.frameCount += 1;
    time.unscaledDeltaTime = deltaSeconds;
    time.unscaledTime += deltaSeconds;
    // Clamping limits the catch-up after a stall: with a maximum of 0.1 and scale 1, a 2 second
    // delta moves time by 0.1, so fixed steps of 0.02 number about five, not a hundred. Unscaled
    // time still takes the full 2 seconds.
    time.deltaTime = std::min(deltaSeconds, time.maximumDeltaTime) * time.timeScale;
    time.time += time.deltaTime;
    scheduler.BeginFrame();
    RunHooks(FramePoint::FrameStart);

    // Leftover time carries over to later frames: from fixedTime 0 with steps of 0.02, time 0.05
    // runs steps at 0.02 and 0.04 and leaves 0.01. The small tolerance keeps rounding in the sums
    // from delaying a step that is due.
    while (time.fixedTime + time.fixedDeltaTime <= time.time + 1e-9) {
        time.fixedTime += time.fixedDeltaTime;
        // While this is set, Time reports the fixed clock and fixed delta to hooks and tasks.
        time.inFixedStep = true;
        Lifecycle::RunPhase(UpdatePhase::FixedUpdate);
        RunHooks(FramePoint::PhysicsStep);
        scheduler.ResumeFixedStep();
        time.inFixedStep = false;
    }
    RunHooks(FramePoint::AfterFixedSteps);

    Lifecycle::RunStart();
    RunHooks(FramePoint::BeforeUpdate);
    Lifecycle::RunPhase(UpdatePhase::Update);
    scheduler.ResumeFrameTasks();
    RunHooks(FramePoint::Animation);
    Lifecycle::RunPhase(UpdatePhase::LateUpdate);
    RunHooks(FramePoint::Render);
    RunHooks(FramePoint::Overlay);
    scheduler.ResumeEndOfFrame();
    RunHooks(FramePoint::EndOfFrame);
    Lifecycle::ProcessDestroyQueue();
    detail::SceneRegistry::Get().ProcessRequests();
}

}  // namespace

void Runtime::Step(double deltaSeconds) {
    RunFrame(deltaSeconds, true);
}

void Runtime::StepRealtime() {
    RuntimeState& state = State();
    const double now = clock().Now();
    // The first call has no earlier reading to subtract, so its frame gets a delta of 0.
    const double delta = state.hasLastRealtime ? now - state.lastRealtime : 0.0;
    state.hasLastRealtime = true;
    state.lastRealtime = now;
    RunFrame(delta, false);
}

bool Runtime::inFrame() {
    return detail::InFrame();
}

void Runtime::Reset() {
    RuntimeState& state = State();
    if (inFrame()) {
        Log::Error("Runtime::Reset was called inside a frame; ignored.");
        return;
    }
    // Scenes go first because their disable and destroy hooks still run and may use tasks, hooks
    // or time.
    detail::SceneRegistry::Get().TearDown();
    detail::TaskScheduler::Instance().Clear();
    detail::Lifecycle::Clear();
    for (auto& list : state.points) {
        list.hooks.clear();
        list.added.clear();
    }
    detail::ResetClock();
    state.hasLastRealtime = false;
    // Must follow ResetClock, so that startup time is read from the restored clock and not from
    // the one just dropped.
    detail::ResetTime(clock().Now());
    detail::ResetScreen();
    detail::ResetApplication();
    // Iterates over a copy, since a handler may add or remove handlers and so change the vector.
    const auto handlers = state.resetHandlers;
    for (const auto& handler : handlers) {
        try {
            handler.call();
        } catch (const std::exception& error) {
            Log::Error(Concat("Exception in a reset handler: ", error.what()));
        } catch (...) {
            Log::Error("Exception in a reset handler: unknown exception");
        }
    }
}

Clock& Runtime::clock() {
    return detail::CurrentClock();
}

void Runtime::SetClock(std::shared_ptr<Clock> clock) {
    detail::InjectClock(std::move(clock));
    // Readings of two clocks cannot be subtracted, so the next StepRealtime starts over with a
    // delta of 0.
    State().hasLastRealtime = false;
}

ManualClock* Runtime::manualClock() {
    return detail::BuiltInClockInUse();
}

int Runtime::AddFrameHook(FramePoint point, std::function<void()> hook, int order) {
    if (!hook) {
        return 0;
    }
    RuntimeState& state = State();
    HookList& list = state.points[static_cast<int>(point)];
    FrameHook entry{state.nextHookId++, order, std::move(hook)};
    const int id = entry.id;
    // Only the list being walked defers. A hook added for a later point of the current frame goes
    // straight in and runs this frame.
    if (list.walking > 0) {
        list.added.push_back(std::move(entry));
    } else {
        InsertSorted(list.hooks, std::move(entry));
    }
    return id;
}

bool Runtime::RemoveFrameHook(int id) {
    if (id == 0) {
        return false;
    }
    for (HookList& list : State().points) {
        for (auto* hooks : {&list.hooks, &list.added}) {
            for (auto it = hooks->begin(); it != hooks->end(); ++it) {
                // Skipping entries already marked makes a second removal of the same id return
                // false.
                if (it->id != id || it->removed) {
                    continue;
                }
                // A running hook may remove itself: keep its function alive until the walk ends.
                if (list.walking > 0) {
                    it->removed = true;
                } else {
                    hooks->erase(it);
                }
                return true;
            }
        }
    }
    return false;
}

int Runtime::AddResetHandler(std::function<void()> handler) {
    RuntimeState& state = State();
    state.resetHandlers.push_back({state.nextResetId, std::move(handler)});
    return state.nextResetId++;
}

void Runtime::RemoveResetHandler(int id) {
    auto& handlers = State().resetHandlers;
    handlers.erase(
        std::remove_if(handlers.begin(), handlers.end(), [id](const ResetHandler& h) { return h.id == id; }),
        handlers.end());
}

double Runtime::TargetFrameInterval() {
    const int rate = Application::targetFrameRate();
    return rate > 0 ? 1.0 / rate : 0.0;
}

}  // namespace engine
