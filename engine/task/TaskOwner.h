#pragma once

#include <string>

namespace engine {

namespace detail {
class TaskScheduler;
struct TaskPromise;
}  // namespace detail

// What stepped tasks belong to (a component): the scheduler keeps each owner's tasks in a list it
// threads through the owner, so stopping them all needs no search and no allocation.
class TaskOwner {
  public:
    TaskOwner(const TaskOwner&) = delete;
    TaskOwner& operator=(const TaskOwner&) = delete;

    bool HasTasks() const { return firstTask_ != nullptr; }
    // Names the owner where a task's exception is logged: "Type on 'node'".
    virtual std::string TaskOwnerDescription() const = 0;

  protected:
    TaskOwner() = default;
    ~TaskOwner() = default;

  private:
    friend class detail::TaskScheduler;

    detail::TaskPromise* firstTask_ = nullptr;
    detail::TaskPromise* lastTask_ = nullptr;
};

}  // namespace engine
