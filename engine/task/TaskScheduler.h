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
    void SuspendForNextFrame(TaskPromise& task);
    void Suspend(TaskPromise& task, TaskWait wait, double seconds);
    void SuspendPoll(TaskPromise& task, PollHeader* poll);
    bool SuspendChild(TaskPromise& parent, TaskCoroutine child);
    void Finish(TaskCoroutine coroutine);
    TaskPromise* Resolve(std::uint32_t slot, std::uint32_t generation) const;
    std::string_view NameOf(const TaskPromise& task) const;

  private:
    struct Ref {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct TimedRef {
        Ref ref;
        double until;
        int frame;  // waits started in this frame are not due before the next one
    };
    struct PolledRef {
        Ref ref;
        PollHeader* poll;  // the awaiter, in the task's frame
        int frame;
    };
    struct FreeSlotEntry {
        std::uint32_t slot;
        std::uint32_t generation;  // for the slot's next task
    };
    // What only some tasks need, made on first use and freed with the task's slot.
    struct Links {
        TaskPromise* parent = nullptr;  // the task awaiting this one
        TaskPromise* child = nullptr;   // the task this one awaits
        // Set while this task starts the task it awaits: tells SuspendChild that this task was
        // stopped meanwhile and its frame is gone.
        bool* stoppedWhileStartingChild = nullptr;
        std::string name;  // empty: none
    };

    TaskPromise* Resolve(Ref ref) const { return Resolve(ref.slot, ref.generation); }
    TaskPromise* TaskAt(std::uint32_t slot) const { return slots_[slot]; }
    static Ref RefOf(const TaskPromise& task) { return {task.slot, task.generation}; }
    Links& LinksOf(TaskPromise& task);
    Links* FindLinks(const TaskPromise& task) const { return task.linked ? links_[task.slot] : nullptr; }
    void Register(TaskPromise& task, TaskOwner* owner);
    void Release(TaskPromise& task);
    void Resume(TaskPromise& task);
    void DrainContinuations();
    template <typename Entry, typename Due>
    void ResumeTimed(std::vector<Entry>& queue, Due due);
    void FreeSlot(TaskPromise& task);
    void DestroyFrame(TaskPromise& task);

    // The running task of each slot; empty once it ended or was stopped. Slot 0 is never handed out.
    // A queue entry or handle is current while the slot's task carries its generation, so resolving
    // one reads the task it resumes and nothing else.
    std::vector<TaskPromise*> slots_;
    // A stack rather than a list threaded through the slots, so that taking a slot does not wait for
    // a load from the slot freed before it. Room for every slot is reserved as the table grows:
    // freeing a slot never allocates.
    std::vector<FreeSlotEntry> freeSlots_;
    std::vector<Links*> links_;  // by slot; read only for tasks marked as linked
    std::vector<Ref> framePending_, frameReady_;
    std::vector<Ref> fixedPending_, fixedReady_;
    std::vector<Ref> endPending_, endReady_;
    std::vector<TimedRef> scaled_, realtime_;
    std::vector<PolledRef> polled_;
    std::vector<Ref> continuations_;
};

// Constant-initialised, so it exists before any other static initialiser could start a task.
extern TaskScheduler g_taskScheduler;
inline TaskScheduler& TaskScheduler::Instance() {
    return g_taskScheduler;
}

}  // namespace engine::detail
