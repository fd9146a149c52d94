#pragma once

#include "engine/core/Log.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners called in the order they were added (a button's onClick, a slider's
// onValueChanged). Each listener gets an id for RemoveListener.
//
// Changing the list while it is being invoked: a listener added during Invoke first runs at the
// next Invoke; a listener removed during Invoke is not called afterwards, not even later in the
// same Invoke (it may own what it would touch). A listener that throws is logged and the others
// still run.
template <typename... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = int;

    UIEvent() = default;
    // Copies carry the listeners (a node copy keeps its wiring); ids stay valid in the copy.
    UIEvent(const UIEvent& other) : entries_(other.entries_), nextId_(other.nextId_) {}
    UIEvent& operator=(const UIEvent& other) {
        if (this != &other) {
            entries_ = other.entries_;
            nextId_ = other.nextId_;
        }
        return *this;
    }

    ListenerId AddListener(Listener listener) {
        if (!listener) {
            return 0;
        }
        const ListenerId id = nextId_++;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), false}));
        return id;
    }

    bool RemoveListener(ListenerId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners() {
        for (auto& entry : entries_) {
            entry->removed = true;
        }
        entries_.clear();
    }

    int GetPersistentEventCount() const { return 0; }
    int listenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(Args... args) {
        // The snapshot keeps entries alive while their listener runs, even if it removes itself.
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->removed) {
                continue;
            }
            try {
                entry->listener(args...);
            } catch (const std::exception& error) {
                Log::Error(Concat("Exception in a UI event listener: ", error.what()));
            } catch (...) {
                Log::Error("Exception in a UI event listener: unknown exception");
            }
        }
    }

  private:
    struct Entry {
        ListenerId id;
        Listener listener;
        bool removed;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
