#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/Task.h"

namespace luabind {

class Registry;

// A stepped task that a bound method made for a script without running it (the asset bundle
// manager's OnLoadAssetBundle and OnCallBack give one), as a method returning a routine does:
// nothing happens until the script runs it. It runs on the component that made it, at most once.
//
//   local task = mgr:OnCallBack(f)   -- nothing has run yet
//   task:Start()                     -- runs it on the manager; or, inside coroutine.start:
//   coroutine.www(task)              -- runs it (if not yet started) and waits until it ends
class SteppedTask {
  public:
    SteppedTask(engine::Component& owner, engine::Task task, std::string name);

    // Starts the task on its owner; nothing when it already started or the owner is gone or
    // inactive (it then counts as done, so a waiting script goes on).
    void Start();
    bool IsStarted() const { return started_; }
    // Started and ended (or never able to run).
    bool IsDone() const;

  private:
    engine::WeakRef<engine::Component> owner_;
    engine::Task task_;
    std::string name_;
    engine::TaskHandle handle_;
    bool started_ = false;
};

// Binds the class "SteppedTask" (Start, isStarted, isDone; coroutine.www starts and waits).
void BindSteppedTask(Registry& registry);

// What a binding returns for a task made on `owner`.
inline std::shared_ptr<SteppedTask> MakeSteppedTask(engine::Component& owner, engine::Task task,
                                                    std::string name) {
    return std::make_shared<SteppedTask>(owner, std::move(task), std::move(name));
}

}  // namespace luabind
