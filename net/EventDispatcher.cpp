#include "net/EventDispatcher.h"

#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "net/GQueue.h"

namespace DaxFramework {

EventDispatcher::CommonLisener EventDispatcher::CommonLisener::Instance;

namespace {

struct EventNode {
    bool stoped = false;
    IEventListener* listener = nullptr;
    IEventHander handler;
};

struct EventList {
    std::list<EventNode> nodes;
    // Walks in progress over this list; stopped nodes are unlinked only by a walk that is
    // alone, so a nested walk (a handler dispatching the same id at once) never pulls a node
    // out from under the outer one.
    int walkers = 0;
};

using QueuedEvent = std::pair<int, EventData>;

struct DispatcherState {
    std::mutex m_LockObject;
    GQueue<QueuedEvent> m_Events{128, true};
    GQueue<QueuedEvent> m_EventsMid{128, true};
    // Recursive: a handler run by DispatchEventImm may register or remove listeners.
    std::recursive_mutex m_ListenerLock;
    std::map<int, EventList> m_EventListeners;
    bool draining = false;
};

// Never destroyed: I/O threads may still queue events while the process exits.
DispatcherState& State() {
    static DispatcherState* state = new DispatcherState();
    return *state;
}

}  // namespace

void EventDispatcher::RegisterEvent(int eventId, IEventListener* listener, IEventHander handler) {
    if (!handler) {
        engine::Log::Error(engine::Concat("EventDispatcher: refused an empty handler for event ", eventId));
        return;
    }
    auto& state = State();
    std::lock_guard lock(state.m_ListenerLock);
    state.m_EventListeners[eventId].nodes.push_back(EventNode{false, listener, std::move(handler)});
}

void EventDispatcher::RegisterCommonEvent(int eventId, IEventHander handler) {
    RegisterEvent(eventId, &CommonLisener::Instance, std::move(handler));
}

void EventDispatcher::RemoveEvent(IEventListener* listener) {
    auto& state = State();
    std::lock_guard lock(state.m_ListenerLock);
    for (auto& [id, list] : state.m_EventListeners) {
        for (auto& node : list.nodes) {
            if (!node.stoped && node.listener == listener) {
                node.stoped = true;
                break;
            }
        }
    }
}

void EventDispatcher::RemoveCommonEvent() {
    RemoveEvent(&CommonLisener::Instance);
}

void EventDispatcher::DispatchEvent(int eventId, EventData data) {
    auto& state = State();
    std::lock_guard lock(state.m_LockObject);
    state.m_Events.enqueue(QueuedEvent(eventId, std::move(data)));
}

void EventDispatcher::DispatchEventImm(int eventId, EventData data) {
    auto& state = State();
    std::lock_guard lock(state.m_ListenerLock);
    HandleEvent(eventId, data);
}

void EventDispatcher::Update() {
    auto& state = State();
    // A handler that calls Update() again must not start a second drain of the same queue.
    if (state.draining) {
        return;
    }
    {
        std::lock_guard lock(state.m_LockObject);
        std::swap(state.m_Events, state.m_EventsMid);
    }
    state.draining = true;
    while (state.m_EventsMid.size() > 0) {
        QueuedEvent event = state.m_EventsMid.dequeue();
        HandleEvent(event.first, event.second);
    }
    state.draining = false;
}

void EventDispatcher::HandleEvent(int eventId, const EventData& data) {
    auto& state = State();
    auto found = state.m_EventListeners.find(eventId);
    if (found == state.m_EventListeners.end()) {
        return;
    }
    EventList& list = found->second;
    ++list.walkers;
    // std::list keeps iterators valid when a handler appends, so a node registered during
    // the walk is reached by this same walk.
    for (auto it = list.nodes.begin(); it != list.nodes.end();) {
        if (it->stoped) {
            if (list.walkers == 1) {
                it = list.nodes.erase(it);
            } else {
                ++it;
            }
            continue;
        }
        try {
            it->handler(data);
        } catch (const std::exception& error) {
            engine::Log::Error(error.what());
            break;
        } catch (...) {
            engine::Log::Error(
                engine::Concat("EventDispatcher: unknown error in a handler of event ", eventId));
            break;
        }
        ++it;
    }
    --list.walkers;
}

int EventDispatcher::PendingCount() {
    auto& state = State();
    std::lock_guard lock(state.m_LockObject);
    return state.m_Events.size();
}

int EventDispatcher::ListenerCount(int eventId) {
    auto& state = State();
    std::lock_guard lock(state.m_ListenerLock);
    auto found = state.m_EventListeners.find(eventId);
    if (found == state.m_EventListeners.end()) {
        return 0;
    }
    int live = 0;
    for (const auto& node : found->second.nodes) {
        live += node.stoped ? 0 : 1;
    }
    return live;
}

void EventDispatcher::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.m_LockObject);
        state.m_Events.clear();
    }
    std::lock_guard lock(state.m_ListenerLock);
    state.m_EventListeners.clear();
}

}  // namespace DaxFramework
