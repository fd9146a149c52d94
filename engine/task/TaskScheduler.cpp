/*
 * Runs coroutine tasks from per-phase queues on behalf of owners that can stop them. Register
 * gives a task a slot and a place in its owner's list; awaiters then queue a slot and generation
 * pair, and the phase methods resolve each pair before resuming, so entries of ended tasks drop
 * out without a search. Finish and Stop undo the registration and pass the outcome to a waiting
 * parent. BeginFrame has to come before ResumeFrameTasks in a frame, since it hands over the tasks
 * that waited for the next one.
 */
#include "engine/task/TaskScheduler.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <exception>
#include <new>
#include <utility>

namespace engine::detail {

namespace {
// Waits compare times with this slack so that, say, ten frames of 0.1 s satisfy a 1 s wait despite
// rounding in the accumulated time.
constexpr double kTimeSlack = 1e-9;
}  // namespace

// With the frame's two resume pointers, its state and a pointer-sized parameter, a task waiting on a
// queue takes 80 bytes where it took 128; a hundred thousand of them stream through far less memory.
static_assert(sizeof(TaskPromise) <= 32);

constinit TaskScheduler g_taskScheduler;

// A pair matches only while the slot holds the same registration. After the task in slot 5 with
// generation 1 ends, the next user of slot 5 gets generation 2, so the old pair {5, 1} yields
// null.
TaskPromise* TaskScheduler::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot == 0 || slot >= slots_.size()) {
        return nullptr;
    }
    TaskPromise* task = slots_[slot];
    return task != nullptr && task->generation == generation ? task : nullptr;
}

void TaskScheduler::Register(TaskPromise& task, TaskOwner* owner) {
    // Index 0 is filled with an empty entry that no task gets, which lets slot 0 mean "none" in
    // handles and owner lists.
    if (slots_.empty()) {
        slots_.emplace_back();
        links_.emplace_back();
    }
    std::uint32_t index;
    std::uint32_t generation = 1;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back().slot;
        generation = freeSlots_.back().generation;
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        links_.resize(slots_.size());
        // Room for every slot is reserved here, so FreeSlot's push_back needs no allocation while
        // a task is being torn down.
        freeSlots_.reserve(slots_.capacity());
    }
    slots_[index] = &task;
    task.slot = index;
    task.generation = generation;
    task.owner = owner;
    task.previousInOwner = owner->lastTask_;
    task.nextInOwner = 0;
    if (owner->lastTask_ != 0) {
        TaskAt(owner->lastTask_)->nextInOwner = index;
    } else {
        owner->firstTask_ = index;
    }
    owner->lastTask_ = index;
}

void TaskScheduler::Release(TaskPromise& task) {
    if (TaskOwner* owner = task.owner) {
        if (task.previousInOwner != 0) {
            TaskAt(task.previousInOwner)->nextInOwner = task.nextInOwner;
        } else {
            owner->firstTask_ = task.nextInOwner;
        }
        if (task.nextInOwner != 0) {
            TaskAt(task.nextInOwner)->previousInOwner = task.previousInOwner;
        } else {
            owner->lastTask_ = task.previousInOwner;
        }
        task.owner = nullptr;
        task.previousInOwner = task.nextInOwner = 0;
    }
    if (task.slot == 0) {
        return;
    }
    // Handles and queue entries go stale at once; the slot itself (and with it the task's name for
    // an exception it may still throw) is kept until the frame goes.
    slots_[task.slot] = nullptr;
    // SuspendChild may still be on the stack for this task. The flag is its local variable, so it
    // outlives the task's frame, and it must be set before FreeSlot destroys the Links that point
    // to it.
    if (const Links* links = FindLinks(task);
        links != nullptr && links->stoppedWhileStartingChild != nullptr) {
        *links->stoppedWhileStartingChild = true;
    }
    if (!task.running) {
        FreeSlot(task);
    }
}

void TaskScheduler::FreeSlot(TaskPromise& task) {
    if (task.linked) {
        Links* links = std::exchange(links_[task.slot], nullptr);
        links->~Links();
        FreeTaskFrame(links, sizeof(Links));
        task.linked = false;
    }
    // Zero is skipped on wrap-around: 4294967295 + 1 gives 0, stored as 1.
    const std::uint32_t next = task.generation + 1;
    freeSlots_.push_back({task.slot, next != 0 ? next : 1});
    task.slot = 0;
}

TaskScheduler::Links& TaskScheduler::LinksOf(TaskPromise& task) {
    if (!task.linked) {
        links_[task.slot] = new (AllocateTaskFrame(sizeof(Links))) Links();
        task.linked = true;
    }
    return *links_[task.slot];
}

std::string_view TaskScheduler::NameOf(const TaskPromise& task) const {
    const Links* links = FindLinks(task);
    return links != nullptr ? std::string_view(links->name) : std::string_view();
}

void TaskScheduler::DestroyFrame(TaskPromise& task) {
    if (task.slot != 0) {
        FreeSlot(task);
    }
    TaskCoroutine::from_promise(task).destroy();
}

void TaskScheduler::Resume(TaskPromise& task) {
    task.running = true;
    TaskCoroutine::from_promise(task).resume();
    // The task may have ended and taken its frame along, so nothing of it is read after resume().
    if (!continuations_.empty()) {
        DrainContinuations();
    }
}

// Resumes parents whose awaited task has ended. A parent that ends in turn queues its own parent,
// which this loop picks up, so a long chain of awaits unwinds by iteration instead of nesting one
// resume in another.
void TaskScheduler::DrainContinuations() {
    while (!continuations_.empty()) {
        const Ref ref = continuations_.back();
        continuations_.pop_back();
        if (TaskPromise* task = Resolve(ref)) {
            task->running = true;
            TaskCoroutine::from_promise(*task).resume();
        }
    }
}

TaskHandle TaskScheduler::Start(TaskCoroutine coroutine, TaskOwner* owner, std::string&& name) {
    TaskPromise& task = coroutine.promise();
    Register(task, owner);
    if (!name.empty()) {
        LinksOf(task).name = std::move(name);
    }
    // Copied before the first run, which may end the task and free its promise; the returned
    // handle is then already stale.
    const Ref ref = RefOf(task);
    const TaskHandle handle(ref.slot, ref.generation);
    Resume(task);
    return handle;
}

void TaskScheduler::Stop(TaskPromise* task) {
    if (task == nullptr || task->stopped) {
        return;
    }
    task->stopped = true;
    if (Links* links = FindLinks(*task)) {
        // Both directions of the link are cut before the recursive call, so the child finds no
        // parent to resume while this task is going down.
        if (TaskPromise* child = std::exchange(links->child, nullptr)) {
            LinksOf(*child).parent = nullptr;
            Stop(child);
        }
        if (TaskPromise* parent = std::exchange(links->parent, nullptr)) {
            Links& waiting = LinksOf(*parent);
            waiting.child = nullptr;
            parent->childCompleted = false;
            // A parent still inside its own co_await (the child stopped during its first run)
            // notices by itself; any other parent resumes in the next frame.
            if (waiting.stoppedWhileStartingChild == nullptr) {
                framePending_.push_back(RefOf(*parent));
            }
        }
    }
    Release(*task);
    // The frame of a running task is still executing, so it stays; the suspend methods or Finish
    // see the stopped flag and free it.
    if (!task->running) {
        DestroyFrame(*task);
    }
}

bool TaskScheduler::Stop(const TaskOwner* owner, TaskHandle handle) {
    TaskPromise* task = Resolve(handle.slot(), handle.generation());
    if (task == nullptr || task->owner != owner) {
        return false;
    }
    Stop(task);
    return true;
}

// Returns the number of tasks matched by name, without the children stopped along with them. An
// empty name matches nothing.
int TaskScheduler::StopNamed(const TaskOwner* owner, std::string_view name) {
    int stopped = 0;
    // Stopping one may end others (its child), so look again from the start each time.
    for (;;) {
        TaskPromise* match = nullptr;
        for (std::uint32_t slot = owner->firstTask_; slot != 0; slot = TaskAt(slot)->nextInOwner) {
            TaskPromise* task = TaskAt(slot);
            const Links* links = FindLinks(*task);
            if (links != nullptr && !links->name.empty() && links->name == name) {
                match = task;
                break;
            }
        }
        if (match == nullptr) {
            return stopped;
        }
        Stop(match);
        ++stopped;
    }
}

void TaskScheduler::StopAll(TaskOwner* owner) {
    while (owner->firstTask_ != 0) {
        Stop(TaskAt(owner->firstTask_));
    }
}

int TaskScheduler::CountOwned(const TaskOwner* owner) {
    const TaskScheduler& scheduler = Instance();
    int count = 0;
    for (std::uint32_t slot = owner->firstTask_; slot != 0; slot = scheduler.TaskAt(slot)->nextInOwner) {
        ++count;
    }
    return count;
}

void TaskScheduler::SuspendForNextFrame(TaskPromise& task) {
    task.running = false;
    if (task.stopped) {
        DestroyFrame(task);
        return;
    }
    framePending_.push_back(RefOf(task));
}

void TaskScheduler::Suspend(TaskPromise& task, TaskWait wait, double seconds) {
    task.running = false;
    if (task.stopped) {
        DestroyFrame(task);
        return;
    }
    const Ref ref = RefOf(task);
    switch (wait) {
        case TaskWait::Frame:
            framePending_.push_back(ref);
            break;
        case TaskWait::Seconds:
            // The frame number keeps ResumeTimed from resuming the task in the frame it began
            // waiting, even for 0 seconds. At time 2.0 a wait of 0.5 is due from 2.5.
            scaled_.push_back({ref, FrameTime() + seconds, Time::frameCount()});
            break;
        case TaskWait::Realtime:
            realtime_.push_back({ref, Time::realtimeSinceStartupAsDouble() + seconds, Time::frameCount()});
            break;
        case TaskWait::FixedStep:
            fixedPending_.push_back(ref);
            break;
        case TaskWait::EndOfFrame:
            endPending_.push_back(ref);
            break;
    }
}

void TaskScheduler::SuspendPoll(TaskPromise& task, PollHeader* poll) {
    task.running = false;
    if (task.stopped) {
        DestroyFrame(task);
        return;
    }
    // The poll pointer leads into the waiting coroutine's frame, so it may be used only after the
    // ref beside it has resolved.
    polled_.push_back({RefOf(task), poll, Time::frameCount()});
}

// Starts the child right inside the parent's co_await. True leaves the parent suspended, or means
// its frame is gone; false lets it carry on at once.
bool TaskScheduler::SuspendChild(TaskPromise& parent, TaskCoroutine child) {
    parent.running = false;
    if (parent.stopped) {
        // The awaiter has already given up its handle and the child was never registered, so it is
        // destroyed directly.
        child.destroy();
        DestroyFrame(parent);
        return true;
    }
    TaskPromise& started = child.promise();
    Register(started, parent.owner);
    LinksOf(started).parent = &parent;
    Links& links = LinksOf(parent);
    links.child = &started;
    parent.childCompleted = false;
    bool parentGone = false;
    links.stoppedWhileStartingChild = &parentGone;
    started.running = true;
    child.resume();
    if (parentGone) {
        return true;  // the child's first run stopped the parent; its frame is gone
    }
    links.stoppedWhileStartingChild = nullptr;
    // Finish and Stop clear this link and set childCompleted, so the result is ready for
    // await_resume.
    if (links.child == nullptr) {
        parent.running = true;
        return false;  // the child already ended: carry on without suspending
    }
    return true;
}

void TaskScheduler::Finish(TaskCoroutine coroutine) {
    TaskPromise& task = coroutine.promise();
    if (task.stopped) {
        DestroyFrame(task);  // its slot was kept for it while it ran
        return;
    }
    Links* links = FindLinks(task);
    // Taken out before Release, which frees the Links once the task no longer counts as running.
    TaskPromise* parent = links != nullptr ? std::exchange(links->parent, nullptr) : nullptr;
    const bool completed = !task.failed;
    task.running = false;
    Release(task);
    if (parent != nullptr) {
        Links& waiting = LinksOf(*parent);
        waiting.child = nullptr;
        parent->childCompleted = completed;
        if (waiting.stoppedWhileStartingChild == nullptr) {
            // The Resume or DrainContinuations call further up the stack picks this up, so the
            // parent goes on in the same frame rather than the next.
            continuations_.push_back(RefOf(*parent));
        }
    }
    coroutine.destroy();
}

void TaskScheduler::BeginFrame() {
    // Tasks that wait for the next frame from now on gather in framePending_, apart from this
    // frame's batch. Refs still left in frameReady_ from an earlier frame would be discarded by
    // the clear().
    frameReady_.swap(framePending_);
    framePending_.clear();
}

void TaskScheduler::ResumeFixedStep() {
    fixedReady_.swap(fixedPending_);
    fixedPending_.clear();
    for (const Ref ref : fixedReady_) {
        if (TaskPromise* task = Resolve(ref)) {
            Resume(*task);
        }
    }
    fixedReady_.clear();
}

// Resumes the due entries and closes the gaps in place. With A due, B not due, C stale and D not
// due, B and D move to indexes 0 and 1, and the final erase removes 2 and 3; entries added
// meanwhile slide down behind them.
template <typename Entry, typename Due>
void TaskScheduler::ResumeTimed(std::vector<Entry>& queue, Due due) {
    const int frame = Time::frameCount();
    const std::size_t count = queue.size();
    std::size_t keep = 0;
    // Tasks resumed here may wait again: those entries land after `count` and wait for next frame.
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because due() and Resume() can make the queue reallocate.
        const Entry entry = queue[i];
        TaskPromise* task = Resolve(entry.ref);
        if (task == nullptr) {
            continue;
        }
        bool ready = false;
        if (entry.frame < frame) {
            try {
                ready = due(*task, entry);
            } catch (...) {
                // A condition that throws ends its task without resuming it; a parent awaiting
                // that task gets false.
                ReportTaskException(*task, std::current_exception());
                Stop(task);
                continue;
            }
        }
        if (!ready) {
            queue[keep++] = entry;
            continue;
        }
        Resume(*task);
    }
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(keep),
                queue.begin() + static_cast<std::ptrdiff_t>(count));
}

void TaskScheduler::ResumeFrameTasks() {
    // A task resumed here that starts a timed or polled wait is appended to a queue walked further
    // down, where its frame number holds it back until a later frame.
    for (const Ref ref : frameReady_) {
        if (TaskPromise* task = Resolve(ref)) {
            Resume(*task);
        }
    }
    frameReady_.clear();
    const double now = FrameTime() + kTimeSlack;
    ResumeTimed(scaled_, [now](TaskPromise&, const TimedRef& entry) { return entry.until <= now; });
    const double real = Time::realtimeSinceStartupAsDouble() + kTimeSlack;
    ResumeTimed(realtime_, [real](TaskPromise&, const TimedRef& entry) { return entry.until <= real; });
    ResumeTimed(polled_, [](TaskPromise&, const PolledRef& entry) { return entry.poll->poll(entry.poll); });
}

void TaskScheduler::ResumeEndOfFrame() {
    endReady_.swap(endPending_);
    endPending_.clear();
    for (const Ref ref : endReady_) {
        if (TaskPromise* task = Resolve(ref)) {
            Resume(*task);
        }
    }
    endReady_.clear();
}

// Empties the queues only. Slots, owner lists and frames stay, so a task that was queued can still
// be resolved and stopped, but its old wait no longer resumes it.
void TaskScheduler::Clear() {
    framePending_.clear();
    frameReady_.clear();
    fixedPending_.clear();
    fixedReady_.clear();
    endPending_.clear();
    endReady_.clear();
    scaled_.clear();
    realtime_.clear();
    polled_.clear();
    continuations_.clear();
}

std::size_t TaskScheduler::QueuedCount() const {
    return framePending_.size() + frameReady_.size() + fixedPending_.size() + endPending_.size() +
           scaled_.size() + realtime_.size() + polled_.size();
}

// ---- awaiter entry points ----

void SuspendForNextFrame(TaskPromise& promise) noexcept {
    TaskScheduler::Instance().SuspendForNextFrame(promise);
}

void SuspendOnQueue(TaskPromise& promise, TaskWait wait, double seconds) noexcept {
    TaskScheduler::Instance().Suspend(promise, wait, seconds);
}

void SuspendOnPoll(TaskPromise& promise, PollHeader* poll) noexcept {
    TaskScheduler::Instance().SuspendPoll(promise, poll);
}

bool SuspendOnChild(TaskPromise& parent, TaskCoroutine child) noexcept {
    return TaskScheduler::Instance().SuspendChild(parent, child);
}

void FinishTask(TaskCoroutine coroutine) noexcept {
    TaskScheduler::Instance().Finish(coroutine);
}

TaskPromise* ResolveTask(std::uint32_t slot, std::uint32_t generation) noexcept {
    return TaskScheduler::Instance().Resolve(slot, generation);
}

void ReportTaskException(TaskPromise& promise, std::exception_ptr error) noexcept {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (...) {
    }
    const std::string name(TaskScheduler::Instance().NameOf(promise));
    // No owner means the task was stopped while running and threw afterwards: Release cleared the
    // owner, but the slot and the name in its Links were kept.
    if (const TaskOwner* owner = promise.owner) {
        Log::Error(Concat("Exception in task '", name, "' of ", owner->TaskOwnerDescription(), ": ", what));
    } else {
        Log::Error(Concat("Exception in task '", name, "': ", what));
    }
}

}  // namespace engine::detail
