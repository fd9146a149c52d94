#include "engine/task/TaskScheduler.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <exception>

namespace engine::detail {

namespace {
// Waits compare times with this slack so that, say, ten frames of 0.1 s satisfy a 1 s wait despite
// rounding in the accumulated time.
constexpr double kTimeSlack = 1e-9;
}  // namespace

constinit TaskScheduler g_taskScheduler;

TaskPromise* TaskScheduler::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot == 0 || slot >= slots_.size()) {
        return nullptr;
    }
    const Slot& entry = slots_[slot];
    return entry.generation == generation ? entry.task : nullptr;
}

void TaskScheduler::Register(TaskPromise& task, TaskOwner* owner) {
    if (slots_.empty()) {
        slots_.emplace_back();
    }
    std::uint32_t index;
    if (freeSlot_ != 0) {
        index = freeSlot_;
        freeSlot_ = slots_[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].task = &task;
    slots_[index].nextFree = 0;
    task.slot = index;
    task.generation = slots_[index].generation;
    task.owner = owner;
    task.previousInOwner = owner->lastTask_;
    task.nextInOwner = nullptr;
    if (owner->lastTask_ != nullptr) {
        owner->lastTask_->nextInOwner = &task;
    } else {
        owner->firstTask_ = &task;
    }
    owner->lastTask_ = &task;
}

void TaskScheduler::Release(TaskPromise& task) {
    if (TaskOwner* owner = task.owner) {
        if (task.previousInOwner != nullptr) {
            task.previousInOwner->nextInOwner = task.nextInOwner;
        } else {
            owner->firstTask_ = task.nextInOwner;
        }
        if (task.nextInOwner != nullptr) {
            task.nextInOwner->previousInOwner = task.previousInOwner;
        } else {
            owner->lastTask_ = task.previousInOwner;
        }
        task.owner = nullptr;
        task.previousInOwner = task.nextInOwner = nullptr;
    }
    if (task.slot != 0) {
        Slot& entry = slots_[task.slot];
        entry.task = nullptr;
        if (++entry.generation == 0) {
            entry.generation = 1;
        }
        entry.nextFree = freeSlot_;
        freeSlot_ = task.slot;
        task.slot = 0;
    }
}

void TaskScheduler::DestroyFrame(TaskPromise& task) {
    TaskCoroutine::from_promise(task).destroy();
}

void TaskScheduler::Resume(TaskPromise& task) {
    task.running = true;
    TaskCoroutine::from_promise(task).resume();
    DrainContinuations();
}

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
        task.name = std::make_unique<std::string>(std::move(name));
    }
    const TaskHandle handle(task.slot, task.generation);
    Resume(task);
    return handle;
}

void TaskScheduler::Stop(TaskPromise* task) {
    if (task == nullptr || task->stopped) {
        return;
    }
    task->stopped = true;
    Release(*task);
    if (TaskPromise* child = task->child) {
        task->child = nullptr;
        child->parent = nullptr;
        Stop(child);
    }
    if (TaskPromise* parent = task->parent) {
        task->parent = nullptr;
        parent->child = nullptr;
        parent->childCompleted = false;
        // A parent still inside its own co_await (the child stopped during its first run) notices by
        // itself; any other parent resumes in the next frame.
        if (!parent->startingChild) {
            framePending_.push_back(RefOf(*parent));
        }
    }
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

int TaskScheduler::StopNamed(const TaskOwner* owner, std::string_view name) {
    int stopped = 0;
    // Stopping one may end others (its child), so look again from the start each time.
    for (;;) {
        TaskPromise* match = nullptr;
        for (TaskPromise* task = owner->firstTask_; task != nullptr; task = task->nextInOwner) {
            if (task->name != nullptr && *task->name == name) {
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
    while (owner->firstTask_ != nullptr) {
        Stop(owner->firstTask_);
    }
}

int TaskScheduler::CountOwned(const TaskOwner* owner) {
    int count = 0;
    for (const TaskPromise* task = owner->firstTask_; task != nullptr; task = task->nextInOwner) {
        ++count;
    }
    return count;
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
    task.waitContext = poll;
    polled_.push_back({RefOf(task), 0.0, Time::frameCount()});
}

bool TaskScheduler::SuspendChild(TaskPromise& parent, TaskCoroutine child) {
    parent.running = false;
    if (parent.stopped) {
        child.destroy();
        DestroyFrame(parent);
        return true;
    }
    TaskPromise& started = child.promise();
    Register(started, parent.owner);
    started.parent = &parent;
    parent.child = &started;
    parent.childCompleted = false;
    bool parentGone = false;
    parent.waitContext = &parentGone;
    parent.startingChild = true;
    started.running = true;
    child.resume();
    if (parentGone) {
        return true;  // the child's first run stopped the parent; its frame is gone
    }
    parent.waitContext = nullptr;
    parent.startingChild = false;
    if (parent.child == nullptr) {
        parent.running = true;
        return false;  // the child already ended: carry on without suspending
    }
    return true;
}

void TaskScheduler::Finish(TaskCoroutine coroutine) {
    TaskPromise& task = coroutine.promise();
    if (!task.stopped) {
        TaskPromise* parent = task.parent;
        const bool completed = !task.failed;
        task.parent = nullptr;
        Release(task);
        if (parent != nullptr) {
            parent->child = nullptr;
            parent->childCompleted = completed;
            if (!parent->startingChild) {
                continuations_.push_back(RefOf(*parent));
            }
        }
    }
    coroutine.destroy();
}

void TaskScheduler::BeginFrame() {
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

template <typename Due>
void TaskScheduler::ResumeTimed(std::vector<TimedRef>& queue, Due due) {
    const int frame = Time::frameCount();
    const std::size_t count = queue.size();
    std::size_t keep = 0;
    // Tasks resumed here may wait again: those entries land after `count` and wait for next frame.
    for (std::size_t i = 0; i < count; ++i) {
        const TimedRef entry = queue[i];
        TaskPromise* task = Resolve(entry.ref);
        if (task == nullptr) {
            continue;
        }
        bool ready = false;
        if (entry.frame < frame) {
            try {
                ready = due(*task, entry);
            } catch (...) {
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
    ResumeTimed(polled_, [](TaskPromise& task, const TimedRef&) {
        auto* poll = static_cast<PollHeader*>(task.waitContext);
        return poll->poll(poll);
    });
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
    const std::string name = promise.name != nullptr ? *promise.name : std::string();
    if (const TaskOwner* owner = promise.owner) {
        Log::Error(Concat("Exception in task '", name, "' of ", owner->TaskOwnerDescription(), ": ", what));
    } else {
        Log::Error(Concat("Exception in task '", name, "': ", what));
    }
}

}  // namespace engine::detail
