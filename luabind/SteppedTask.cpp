#include "luabind/SteppedTask.h"

#include "luabind/Class.h"
#include "luabind/Registry.h"

namespace luabind {

SteppedTask::SteppedTask(engine::Component& owner, engine::Task task, std::string name)
    : owner_(&owner), task_(std::move(task)), name_(std::move(name)) {}

void SteppedTask::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    engine::Component* owner = owner_.Get();
    engine::Task task = std::move(task_);
    if (owner == nullptr || owner->IsDestroyed()) {
        return;
    }
    handle_ = owner->StartTask(std::move(task), name_);
}

bool SteppedTask::IsDone() const {
    return started_ && handle_.IsDone();
}

void BindSteppedTask(Registry& registry) {
    Class<SteppedTask>(registry, "SteppedTask")
        .Method("Start", &SteppedTask::Start)
        .Property("isStarted", &SteppedTask::IsStarted)
        .Property("isDone", &SteppedTask::IsDone);
    // Waiting on a task that has not run yet runs it: that is what a script waiting on it means.
    TagOf<SteppedTask>().isDone = [](const void* instance) {
        auto* task = const_cast<SteppedTask*>(static_cast<const SteppedTask*>(instance));
        task->Start();
        return task->IsDone();
    };
}

}  // namespace luabind
