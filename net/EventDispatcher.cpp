#include "net/EventDispatcher.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "net/GQueue.h"
#include "net/SysEvent.h"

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

// An event with its place in the order of queuing, so events of capped ids (kept apart, in
// queues of their own) run interleaved with the others exactly as they came.
struct QueuedEvent {
    int first = 0;
    EventData second;
    std::uint64_t sequence = 0;
    size_t bytes = 0;  // payload bytes, as the producer gave them
};

// The queue of one capped id, the oldest dropped to make room. The queues grow as events come
// rather than hold room for the cap: a cap is a bound, and the datagram cap alone would otherwise
// reserve a third of a megabyte before the first datagram (and a cap of a billion, all memory).
struct CappedLane {
    CappedLane(int cap, int64_t byteCap)
        : limit(cap), byteLimit(byteCap), events(kInitialRoom, true), draining(kInitialRoom, true) {}
    static constexpr int32_t kInitialRoom = 16;

    // Queues the event, dropping the oldest while the lane is full by count or by bytes (the
    // newest is always kept); returns how many it dropped.
    long long Admit(QueuedEvent&& event) {
        long long dropped = 0;
        while (events.size() > 0 &&
               (events.size() >= limit ||
                (byteLimit > 0 && bytes + static_cast<int64_t>(event.bytes) > byteLimit))) {
            bytes -= static_cast<int64_t>(events.dequeue().bytes);
            ++dropped;
        }
        bytes += static_cast<int64_t>(event.bytes);
        events.enqueue(std::move(event));
        return dropped;
    }

    int limit;
    int64_t byteLimit;  // 0: none
    int64_t bytes = 0;  // payload bytes waiting in `events`
    GQueue<QueuedEvent> events;
    GQueue<QueuedEvent> draining;
};

// A capped lane's queue while Update drains it, held apart from the lane: a handler (or another
// thread) may change the cap meanwhile, which replaces the lane.
struct DrainingLane {
    int id;
    GQueue<QueuedEvent> queue;
};

void AddDefaultLanes(std::map<int, CappedLane>& lanes) {
    lanes.emplace(std::piecewise_construct, std::forward_as_tuple(SysEvent::SYS_UDP_RECV_DATA),
                  std::forward_as_tuple(EventDispatcher::kDefaultDatagramLimit,
                                        EventDispatcher::kDefaultDatagramBytes));
}

struct DispatcherState {
    DispatcherState() { AddDefaultLanes(lanes); }

    std::mutex m_LockObject;
    GQueue<QueuedEvent> m_Events{128, true};
    GQueue<QueuedEvent> m_EventsMid{128, true};
    // Guarded by m_LockObject, like the queue.
    std::uint64_t sequence = 0;
    std::map<int, CappedLane> lanes;
    std::vector<DrainingLane> drainingLanes;  // Update's, kept to reuse its storage
    long long dropped = 0;                    // in all
    long long droppedUnreported = 0;          // since the last warning
    std::chrono::steady_clock::time_point lastDropWarning{};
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

namespace {

// The drop warning, at most once a second; called with m_LockObject held, logs after it.
std::string TakeDropReport(DispatcherState& state) {
    if (state.droppedUnreported == 0) {
        return {};
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - state.lastDropWarning < std::chrono::seconds(1)) {
        return {};
    }
    state.lastDropWarning = now;
    const long long count = state.droppedUnreported;
    state.droppedUnreported = 0;
    return engine::Concat("EventDispatcher: dropped the oldest ", count, count == 1 ? " event" : " events",
                          " of capped ids (UDP datagrams) that were not handled in time");
}

}  // namespace

void EventDispatcher::DispatchEvent(int eventId, EventData data) {
    DispatchEvent(eventId, std::move(data), 0);
}

void EventDispatcher::DispatchEvent(int eventId, EventData data, size_t bytes) {
    auto& state = State();
    std::string report;
    {
        std::lock_guard lock(state.m_LockObject);
        QueuedEvent event{eventId, std::move(data), state.sequence++, bytes};
        auto lane = state.lanes.find(eventId);
        if (lane == state.lanes.end()) {
            state.m_Events.enqueue(std::move(event));
            return;
        }
        if (const long long dropped = lane->second.Admit(std::move(event)); dropped > 0) {
            state.dropped += dropped;
            state.droppedUnreported += dropped;
            report = TakeDropReport(state);
        }
    }
    if (!report.empty()) {
        engine::Log::Warning(report);
    }
}

void EventDispatcher::SetQueueLimit(int eventId, int limit, int64_t byteLimit) {
    auto& state = State();
    std::lock_guard lock(state.m_LockObject);
    auto lane = state.lanes.find(eventId);
    // Waiting events of the id move with the change, oldest dropped should the new cap be smaller.
    std::vector<QueuedEvent> waiting;
    if (lane != state.lanes.end()) {
        while (lane->second.events.size() > 0) {
            waiting.push_back(lane->second.events.dequeue());
        }
        state.lanes.erase(lane);
    }
    if (limit <= 0) {
        // Back into the shared queue in their order; the shared queue is merged by sequence at
        // the drain, so their place among the others is kept.
        GQueue<QueuedEvent> merged(128, true);
        size_t next = 0;
        while (state.m_Events.size() > 0 || next < waiting.size()) {
            if (next < waiting.size() &&
                (state.m_Events.size() == 0 || waiting[next].sequence < state.m_Events.peek().sequence)) {
                merged.enqueue(std::move(waiting[next++]));
            } else {
                merged.enqueue(state.m_Events.dequeue());
            }
        }
        std::swap(state.m_Events, merged);
        return;
    }
    CappedLane& created = state.lanes
                              .emplace(std::piecewise_construct, std::forward_as_tuple(eventId),
                                       std::forward_as_tuple(limit, std::max<int64_t>(byteLimit, 0)))
                              .first->second;
    for (QueuedEvent& event : waiting) {
        state.dropped += created.Admit(std::move(event));
    }
}

int EventDispatcher::QueueLimit(int eventId) {
    auto& state = State();
    std::lock_guard lock(state.m_LockObject);
    auto lane = state.lanes.find(eventId);
    return lane == state.lanes.end() ? 0 : lane->second.limit;
}

int64_t EventDispatcher::QueueByteLimit(int eventId) {
    auto& state = State();
    std::lock_guard lock(state.m_LockObject);
    auto lane = state.lanes.find(eventId);
    return lane == state.lanes.end() ? 0 : lane->second.byteLimit;
}

long long EventDispatcher::DroppedCount() {
    auto& state = State();
    std::lock_guard lock(state.m_LockObject);
    return state.dropped;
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
    std::vector<DrainingLane>& capped = state.drainingLanes;
    std::string report;
    {
        std::lock_guard lock(state.m_LockObject);
        std::swap(state.m_Events, state.m_EventsMid);
        for (auto& [id, lane] : state.lanes) {
            std::swap(lane.events, lane.draining);
            lane.bytes = 0;
            capped.push_back(DrainingLane{id, std::move(lane.draining)});
            lane.draining = GQueue<QueuedEvent>(0);
        }
        report = TakeDropReport(state);
    }
    if (!report.empty()) {
        engine::Log::Warning(report);
    }
    state.draining = true;
    // The oldest of the queues' heads each time: the order events were queued in.
    for (;;) {
        GQueue<QueuedEvent>* next = state.m_EventsMid.size() > 0 ? &state.m_EventsMid : nullptr;
        for (DrainingLane& lane : capped) {
            GQueue<QueuedEvent>& queue = lane.queue;
            if (queue.size() > 0 && (next == nullptr || queue.peek().sequence < next->peek().sequence)) {
                next = &queue;
            }
        }
        if (next == nullptr) {
            break;
        }
        QueuedEvent event = next->dequeue();
        HandleEvent(event.first, event.second);
    }
    {
        // The emptied queues go back to lanes that still wait for them (their placeholder holds no
        // room); a lane replaced meanwhile
        // has storage of its own.
        std::lock_guard lock(state.m_LockObject);
        for (DrainingLane& drained : capped) {
            auto lane = state.lanes.find(drained.id);
            if (lane != state.lanes.end() && lane->second.draining.max() == 0) {
                lane->second.draining = std::move(drained.queue);
            }
        }
        capped.clear();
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
    int count = state.m_Events.size();
    for (const auto& [id, lane] : state.lanes) {
        count += lane.events.size();
    }
    return count;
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
        state.lanes.clear();
        AddDefaultLanes(state.lanes);
        state.dropped = 0;
        state.droppedUnreported = 0;
        state.lastDropWarning = {};
    }
    std::lock_guard lock(state.m_ListenerLock);
    state.m_EventListeners.clear();
}

}  // namespace DaxFramework
