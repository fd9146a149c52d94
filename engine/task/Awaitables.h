#pragma once

#include <concepts>
#include <functional>
#include <utility>

// What a stepped task may co_await. Each is a plain value; the task's promise turns it into the
// matching wait. A task that suspends on a queued wait (a frame, seconds, a condition, an operation)
// resumes at the earliest in the next frame's task phase; fixed-step and end-of-frame waits resume
// later in the same frame when that point is still ahead.
namespace engine {

// Resume in the next frame, after its per-frame updates.
struct NextFrame {};

// Resume in the first frame whose scaled time is at least `seconds` past the moment of waiting.
// Scaled time stops while Time::timeScale is 0.
struct WaitForSeconds {
    explicit WaitForSeconds(double secondsToWait) : seconds(secondsToWait) {}
    double seconds;
};

// Like WaitForSeconds, measured on the real-time clock (ignores the time scale).
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double secondsToWait) : seconds(secondsToWait) {}
    double seconds;
};

// Resume after the next fixed step's physics, inside the fixed-step part of a frame.
struct WaitForFixedUpdate {};

// Resume at the end of this frame, after cameras and overlays rendered (or of the next frame when
// this frame's end-of-frame point has passed).
struct WaitForEndOfFrame {};

// Resume once the condition holds. Checked at once when awaited (true: no suspension), then once
// per frame in the task phase. An empty condition counts as satisfied.
//
// Name the condition before awaiting it: g++ 12 destroys temporaries nested inside a co_await
// operand twice, so `co_await WaitUntil([s] {...})` frees the lambda's captures twice.
//     auto ready = [s] { ... };
//     co_await engine::WaitUntil(ready);
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : condition(std::move(predicate)) {}
    std::function<bool()> condition;
};

// Resume once the condition no longer holds.
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> predicate) : condition(std::move(predicate)) {}
    std::function<bool()> condition;
};

// Anything that answers IsDone(): load operations, fetches, task handles. Awaited like WaitUntil.
// An lvalue is watched in place and must outlive the wait; a temporary lives in the task's frame.
template <typename T>
concept PollableOperation = requires(const T& operation) {
    { operation.IsDone() } -> std::convertible_to<bool>;
};

// A pointer or shared_ptr to such an operation. A null pointer counts as done; a shared_ptr is kept
// alive for the duration of the wait.
template <typename T>
concept PollableOperationPointer = requires(const T& pointer) {
    { pointer->IsDone() } -> std::convertible_to<bool>;
    {static_cast<bool>(pointer)};
};

}  // namespace engine
