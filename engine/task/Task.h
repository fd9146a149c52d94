#pragma once

#include "engine/task/Awaitables.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// Stepped tasks: C++20 coroutines that a component starts and the frame loop resumes.
//
//     engine::Task Blink(engine::Node* lamp) {        // a member function works the same way
//         while (true) {
//             lamp->SetActive(!lamp->activeSelf());
//             co_await engine::WaitForSeconds(0.5);
//         }
//     }
//     component->StartTask(Blink(lamp), "blink");   ...   component->StopTask("blink");
//
// A Task does nothing until StartTask, which runs it at once up to its first suspension. It belongs
// to that component from then on: it stops when the component is destroyed or its node is
// deactivated, or by StopTask. Stopping destroys the coroutine frame (locals' destructors run).
// `co_await OtherTask()` starts the other task on the same component and resumes when it ends; the
// expression is true when it ran to its end, false when it was stopped or threw. Stopping the waiting
// task stops the awaited one too; stopping the awaited one resumes the waiting one in the next frame.
// An exception escaping a task is logged and ends that task only.
//
// Keep what a task needs in its parameters (by value) or in its component: a lambda's captures die
// with the lambda object, long before the task ends.
namespace engine {

class Task;
class TaskOwner;

namespace detail {

struct TaskPromise;
using TaskCoroutine = std::coroutine_handle<TaskPromise>;

enum class TaskWait : std::uint8_t { Frame, Seconds, Realtime, FixedStep, EndOfFrame };

// Scheduler entry points used by the awaiters (TaskScheduler.cpp).
struct PollHeader;
void SuspendOnQueue(TaskPromise& promise, TaskWait wait, double seconds) noexcept;
void SuspendForNextFrame(TaskPromise& promise) noexcept;  // the most common wait, without the dispatch
void SuspendOnPoll(TaskPromise& promise, PollHeader* poll) noexcept;
bool SuspendOnChild(TaskPromise& parent, TaskCoroutine child) noexcept;
void FinishTask(TaskCoroutine coroutine) noexcept;
void ReportTaskException(TaskPromise& promise, std::exception_ptr error) noexcept;
TaskPromise* ResolveTask(std::uint32_t slot, std::uint32_t generation) noexcept;
// Coroutine frames come from a size-class pool: starting a task costs no general heap allocation
// once the pool has warmed up.
void* AllocateTaskFrame(std::size_t size);
void FreeTaskFrame(void* frame, std::size_t size) noexcept;

// Awaiters live in the coroutine frame while it waits; keeping them small keeps the frames of the
// common waits within a cache line or two.
template <TaskWait Wait>
struct QueueAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskCoroutine coroutine) const noexcept;
    void await_resume() const noexcept {}
};

template <TaskWait Wait>
struct TimedAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskCoroutine coroutine) const noexcept;
    void await_resume() const noexcept {}
};

struct ConditionSource {
    std::function<bool()> condition;
    bool expected;
    bool Ready() const { return !condition || condition() == expected; }
};

template <typename T>
struct OperationSource {
    const T* operation;
    bool Ready() const { return static_cast<bool>(operation->IsDone()); }
};

template <typename P>
struct OperationPointerSource {
    P pointer;
    bool Ready() const { return !pointer || static_cast<bool>(pointer->IsDone()); }
};

struct PollHeader {
    bool (*poll)(PollHeader* self);
};

template <typename Source>
struct PollAwaiter : PollHeader {
    explicit PollAwaiter(Source from) : PollHeader{&Poll}, source(std::move(from)) {}
    Source source;
    bool await_ready() { return source.Ready(); }
    void await_suspend(TaskCoroutine coroutine) noexcept { SuspendOnPoll(coroutine.promise(), this); }
    void await_resume() const noexcept {}
    static bool Poll(PollHeader* self) { return static_cast<PollAwaiter*>(self)->source.Ready(); }
};

struct ChildAwaiter {
    TaskCoroutine child;
    TaskPromise* parent = nullptr;

    ChildAwaiter(TaskCoroutine coroutine) noexcept : child(coroutine) {}  // NOLINT
    ChildAwaiter(ChildAwaiter&& other) noexcept
        : child(std::exchange(other.child, {})), parent(other.parent) {}
    ChildAwaiter& operator=(ChildAwaiter&&) = delete;
    ~ChildAwaiter();

    bool await_ready() const noexcept { return !child; }
    bool await_suspend(TaskCoroutine coroutine) noexcept;
    bool await_resume() const noexcept;
};

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskCoroutine coroutine) const noexcept { FinishTask(coroutine); }
    void await_resume() const noexcept {}
};

struct TaskPromise {
    // The scheduler's bookkeeping, kept to four words so that the frame of a task waiting on a queue
    // stays near one cache line. Owned tasks form an intrusive list on their component, linked by slot
    // number (0 ends the list). A name and the tasks awaited or awaiting live in the scheduler.
    TaskOwner* owner = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t previousInOwner = 0;
    std::uint32_t nextInOwner = 0;
    std::uint32_t generation = 0;  // of the slot: handles to an ended task go stale
    // Whole bytes, not bits: a bit written just before the word around it is read would stall that
    // read until the write reaches the cache.
    bool running = false;         // executing between a resumption and its next suspension
    bool stopped = false;         // stopped while running: the frame goes at its next suspension
    bool failed = false;          // ended by an exception
    bool childCompleted = false;  // result of the last `co_await task`
    bool linked = false;          // has a name or a task awaited or awaiting

    TaskPromise() = default;
    TaskPromise(const TaskPromise&) = delete;
    TaskPromise& operator=(const TaskPromise&) = delete;

    static void* operator new(std::size_t size) { return AllocateTaskFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeTaskFrame(frame, size); }

    Task get_return_object() noexcept;
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept {
        failed = true;
        ReportTaskException(*this, std::current_exception());
    }

    QueueAwaiter<TaskWait::Frame> await_transform(NextFrame) const noexcept { return {}; }
    TimedAwaiter<TaskWait::Seconds> await_transform(WaitForSeconds wait) const noexcept {
        return {wait.seconds};
    }
    TimedAwaiter<TaskWait::Realtime> await_transform(WaitForSecondsRealtime wait) const noexcept {
        return {wait.seconds};
    }
    QueueAwaiter<TaskWait::FixedStep> await_transform(WaitForFixedUpdate) const noexcept { return {}; }
    QueueAwaiter<TaskWait::EndOfFrame> await_transform(WaitForEndOfFrame) const noexcept { return {}; }
    PollAwaiter<ConditionSource> await_transform(WaitUntil wait) const {
        return PollAwaiter<ConditionSource>(ConditionSource{std::move(wait.condition), true});
    }
    PollAwaiter<ConditionSource> await_transform(WaitWhile wait) const {
        return PollAwaiter<ConditionSource>(ConditionSource{std::move(wait.condition), false});
    }
    template <PollableOperation T>
    PollAwaiter<OperationSource<T>> await_transform(const T& operation) const noexcept {
        return PollAwaiter<OperationSource<T>>(OperationSource<T>{&operation});
    }
    template <typename P>
    requires(PollableOperationPointer<std::decay_t<P>> && !PollableOperation<std::decay_t<P>>)
        PollAwaiter<OperationPointerSource<std::decay_t<P>>> await_transform(P&& pointer)
    const {
        using Source = OperationPointerSource<std::decay_t<P>>;
        return PollAwaiter<Source>(Source{std::forward<P>(pointer)});
    }
    ChildAwaiter await_transform(Task&& task) const noexcept;
};

template <TaskWait Wait>
void QueueAwaiter<Wait>::await_suspend(TaskCoroutine coroutine) const noexcept {
    if constexpr (Wait == TaskWait::Frame) {
        SuspendForNextFrame(coroutine.promise());
    } else {
        SuspendOnQueue(coroutine.promise(), Wait, 0.0);
    }
}

template <TaskWait Wait>
void TimedAwaiter<Wait>::await_suspend(TaskCoroutine coroutine) const noexcept {
    SuspendOnQueue(coroutine.promise(), Wait, seconds);
}

}  // namespace detail

// The return type of a stepped task. Move-only; destroying a Task that was never started frees it.
class [[nodiscard]] Task {
  public:
    using promise_type = detail::TaskPromise;

    Task() noexcept = default;
    Task(Task&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            coroutine_ = std::exchange(other.coroutine_, {});
        }
        return *this;
    }
    ~Task() { Reset(); }

    explicit operator bool() const noexcept { return static_cast<bool>(coroutine_); }

    // For the scheduler: takes the coroutine out of this object.
    detail::TaskCoroutine Release() noexcept { return std::exchange(coroutine_, {}); }

  private:
    friend struct detail::TaskPromise;
    explicit Task(detail::TaskCoroutine coroutine) noexcept : coroutine_(coroutine) {}
    void Reset() noexcept {
        if (coroutine_) {
            coroutine_.destroy();
            coroutine_ = {};
        }
    }

    detail::TaskCoroutine coroutine_;
};

// A weak reference to a started task. Empty once the task ended or was stopped. Being awaitable
// (IsDone), `co_await handle` waits for another running task without owning it.
class TaskHandle {
  public:
    TaskHandle() = default;
    TaskHandle(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}

    bool IsRunning() const { return slot_ != 0 && detail::ResolveTask(slot_, generation_) != nullptr; }
    bool IsDone() const { return !IsRunning(); }
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const TaskHandle&) const = default;

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }

  private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

namespace detail {

inline Task TaskPromise::get_return_object() noexcept {
    return Task(TaskCoroutine::from_promise(*this));
}

inline ChildAwaiter TaskPromise::await_transform(Task&& task) const noexcept {
    return ChildAwaiter(task.Release());
}

inline ChildAwaiter::~ChildAwaiter() {
    if (child) {
        child.destroy();
    }
}

inline bool ChildAwaiter::await_suspend(TaskCoroutine coroutine) noexcept {
    parent = &coroutine.promise();
    // The call may destroy this frame (the child stopped the parent): nothing here is touched after.
    return SuspendOnChild(coroutine.promise(), std::exchange(child, {}));
}

inline bool ChildAwaiter::await_resume() const noexcept {
    return parent != nullptr && parent->childCompleted;
}

}  // namespace detail
}  // namespace engine
