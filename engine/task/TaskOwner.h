#pragma once

#include <cstdint>
#include <string>

namespace engine {

namespace detail {
class TaskScheduler;
}  // namespace detail

// What stepped tasks belong to (a component): the scheduler keeps each owner's tasks in a list it
// threads through the owner, so stopping them all needs no search and no allocation.
class TaskOwner {
  public:
    TaskOwner(const TaskOwner&) = delete;
    TaskOwner& operator=(const TaskOwner&) = delete;

    bool HasTasks() const { return firstTask_ != 0; }
    // Names the owner where a task's exception is logged: "Type on 'node'".
    virtual std::string TaskOwnerDescription() const = 0;

  protected:
    TaskOwner() = default;
    ~TaskOwner() = default;

  private:
    friend class detail::TaskScheduler;

    // The scheduler's slot numbers of the first and last task; 0 for none.
    std::uint32_t firstTask_ = 0;
    std::uint32_t lastTask_ = 0;
};

}  // namespace engine
