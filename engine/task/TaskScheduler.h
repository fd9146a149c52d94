#pragma once

#include "engine/task/Task.h"
#include "engine/task/TaskOwner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

// Owns the wait queues of every stepped task and resumes them at the frame loop's points. Queue
// entries are (slot, generation) pairs, so a task stopped while queued simply goes stale there.
class TaskScheduler {
  public:
    constexpr TaskScheduler() = default;
    static TaskScheduler& Instance();

    TaskHandle Start(TaskCoroutine coroutine, TaskOwner* owner, std::string&& name);
    void Stop(TaskPromise* task);
    bool Stop(const TaskOwner* owner, TaskHandle handle);
    int StopNamed(const TaskOwner* owner, std::string_view name);
    void StopAll(TaskOwner* owner);
    static int CountOwned(const TaskOwner* owner);

    // Frame loop points, in frame order.
    void BeginFrame();
    void ResumeFixedStep();
    void ResumeFrameTasks();
    void ResumeEndOfFrame();
    // Forgets every queue entry; the tasks themselves went with their components.
    void Clear();
    std::size_t QueuedCount() const;

    // Awaiter support.
    void Suspend(TaskPromise& task, TaskWait wait, double seconds);
    void SuspendPoll(TaskPromise& task, PollHeader* poll);
    bool SuspendChild(TaskPromise& parent, TaskCoroutine child);
    void Finish(TaskCoroutine coroutine);
    TaskPromise* Resolve(std::uint32_t slot, std::uint32_t generation) const;

  private:
    struct Ref {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct TimedRef {
        Ref ref;
        double until;
        int frame;
    };
    struct Slot {
        TaskPromise* task = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
    };

    TaskPromise* Resolve(Ref ref) const { return Resolve(ref.slot, ref.generation); }
    static Ref RefOf(const TaskPromise& task) { return {task.slot, task.generation}; }
    void Register(TaskPromise& task, TaskOwner* owner);
    void Release(TaskPromise& task);
    void Resume(TaskPromise& task);
    void DrainContinuations();
    template <typename Due>
    void ResumeTimed(std::vector<TimedRef>& queue, Due due);
    static void DestroyFrame(TaskPromise& task);

    std::vector<Slot> slots_;  // slot 0 is never handed out
    std::uint32_t freeSlot_ = 0;
    std::vector<Ref> framePending_, frameReady_;
    std::vector<Ref> fixedPending_, fixedReady_;
    std::vector<Ref> endPending_, endReady_;
    std::vector<TimedRef> scaled_, realtime_, polled_;
    std::vector<Ref> continuations_;
};

// Constant-initialised, so it exists before any other static initialiser could start a task.
extern TaskScheduler g_taskScheduler;
inline TaskScheduler& TaskScheduler::Instance() {
    return g_taskScheduler;
}

}  // namespace engine::detail
