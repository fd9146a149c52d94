#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace TvFramework {

// A multicast event that scripts add handlers to and remove them from. Handlers are plain
// callables, so the Lua binding adapts a Lua function on Add and keeps the returned id to remove
// it again (std::function has no identity to compare by).
template <typename Signature>
class ScriptEvent;

template <typename R, typename... Args>
class ScriptEvent<R(Args...)> {
  public:
    using Handler = std::function<R(Args...)>;

    // 0 for an empty handler (nothing added).
    int Add(Handler handler) {
        if (!handler) {
            return 0;
        }
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    bool Remove(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

    // Calls every handler in the order added; a handler may remove handlers while this runs.
    void Invoke(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& entry : snapshot) {
            entry.second(args...);
        }
    }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

}  // namespace TvFramework
