/*
 * Delivers an event synchronously to the handlers registered for its integer id. Each id has a
 * doubly linked list in one process-wide map, owned forward through next, while prev and tail are
 * plain pointers. RemoveEvent only sets stoped; a later DispatchEvent of that id unlinks the node
 * when its walk reaches it. Handlers may register, remove or dispatch again from inside a call,
 * and linked and running keep a node usable while an outer walk still stands on it. No lock guards
 * the lists, so calls must not overlap across threads.
 */
#include "shell/EventDispatcher.h"

#include <cstdint>
#include <cstdio>
#include <exception>

#include "engine/core/Log.h"

namespace TvFramework {

EventDispatcher::CommonLisener EventDispatcher::CommonLisener::Instance;

std::unordered_map<int, EventDispatcher::EventList>& EventDispatcher::Listeners() {
    // Lists and map entries are never removed; element references stay valid while
    // handlers register new ids during a dispatch.
    static std::unordered_map<int, EventList> listeners;
    return listeners;
}

void EventDispatcher::RegisterEvent(int eventId, IEventListener* listener, IEventHander handler) {
    auto& list = Listeners()[eventId];
    auto node = std::make_shared<EventNode>();
    node->listener = listener;
    node->handler = std::move(handler);
    node->prev = list.tail;
    // Taken before the moves below empty node; tail needs the plain pointer.
    EventNode* raw = node.get();
    if (list.tail) {
        list.tail->next = std::move(node);
    } else {
        list.head = std::move(node);
    }
    list.tail = raw;
}

void EventDispatcher::RegisterCommonEvent(int eventId, IEventHander handler) {
    RegisterEvent(eventId, &CommonLisener::Instance, std::move(handler));
}

void EventDispatcher::RemoveEvent(IEventListener* listener) {
    for (auto& [id, list] : Listeners()) {
        for (EventNode* node = list.head.get(); node; node = node->next.get()) {
            if (node->listener == listener) {
                node->stoped = true;
                break;
            }
        }
    }
}

void EventDispatcher::RemoveCommonEvent() {
    RemoveEvent(&CommonLisener::Instance);
}

// self holds an extra reference, because overwriting prev->next or head could drop the last one
// and destroy the node halfway through. Unlinking B from A, B, C joins A and C both ways, while
// B.next still leads to C.
void EventDispatcher::Unlink(EventList& list, EventNode* node) {
    // The unlinked node keeps its own next pointer so that a walk standing on it can go on.
    std::shared_ptr<EventNode> self = node->prev ? node->prev->next : list.head;
    if (node->prev) {
        node->prev->next = node->next;
    } else {
        list.head = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else {
        list.tail = node->prev;
    }
    node->linked = false;
    node->prev = nullptr;
}

// running counts the calls in progress on this node. A handler that dispatches its own id again
// raises it to 2, and only the outermost return, at 0, may release the handler; earlier, the
// function would be destroyed while it executes.
bool EventDispatcher::CallHandler(EventNode& node, int eventId, const EventData& data) {
    ++node.running;
    bool failed = false;
    std::string failure;
    try {
        node.handler(data);
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    } catch (...) {
        failed = true;
        failure = "unknown error";
    }
    --node.running;
    // A handler that unlinked its own node (a nested dispatch) is released once it returns.
    if (!node.linked && node.running == 0) {
        node.handler = nullptr;
    }
    if (failed) {
        engine::Log::Error(
            engine::Concat("EventDispatcher.DispatchEvent(", eventId, ") handler failed: ", failure));
        return false;
    }
    return true;
}

void EventDispatcher::DispatchEvent(int eventId, const EventData& data) {
    auto& listeners = Listeners();
    auto found = listeners.find(eventId);
    if (found == listeners.end()) {
        return;
    }
    EventList& list = found->second;
    std::shared_ptr<EventNode> node = list.head;
    while (node) {
        if (node->stoped) {
            std::shared_ptr<EventNode> successor = node->next;
            // A nested dispatch may have unlinked this node already. Its prev is then null, so a
            // second Unlink would take it for the first node and reset head wrongly.
            if (node->linked) {
                node->listener = nullptr;
                // A handler still running further up the stack is left alone here; CallHandler
                // releases it on return.
                if (node->running == 0) {
                    node->handler = nullptr;
                }
                Unlink(list, node.get());
            }
            node = std::move(successor);
            continue;
        }
        // A failing handler ends the walk, so the handlers after it do not get this event.
        if (!CallHandler(*node, eventId, data)) {
            return;
        }
        // next is read after the handler ran, so a handler it registered for the same id at the
        // end of the list is called in this dispatch too, as long as this node is still linked.
        node = node->next;
    }
}

int EventDispatcher::LinkedCount(int eventId) {
    auto& listeners = Listeners();
    auto found = listeners.find(eventId);
    int count = 0;
    if (found != listeners.end()) {
        for (EventNode* node = found->second.head.get(); node; node = node->next.get()) {
            ++count;
        }
    }
    return count;
}

void EventDispatcher::ClearForTests() {
    Listeners().clear();
}

namespace {

// A number as the scripts' own tostring writes it, so a label shows 1234567 and 0.1 rather than
// a stream's six-digit rounding (1.23457e+06).
std::string NumberText(double value) {
    char text[32];
    // 14 significant digits with sign and exponent take at most 21 characters, so 32 bytes are
    // enough.
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

}  // namespace

// any_cast matches the stored type exactly, without conversions, so each supported type has its
// own test; a payload of another type, such as a script reference, gives an empty string.
std::string EventDataToString(const EventData& data) {
    if (!data.has_value()) {
        return {};
    }
    if (auto* text = std::any_cast<std::string>(&data)) {
        return *text;
    }
    if (auto* chars = std::any_cast<const char*>(&data)) {
        // Building a std::string from a null pointer is undefined, hence the test.
        return *chars ? *chars : "";
    }
    if (auto* number = std::any_cast<double>(&data)) {
        return NumberText(*number);
    }
    if (auto* single = std::any_cast<float>(&data)) {
        return NumberText(*single);
    }
    if (auto* integer = std::any_cast<int>(&data)) {
        return std::to_string(*integer);
    }
    if (auto* wide = std::any_cast<std::int64_t>(&data)) {
        return std::to_string(*wide);
    }
    if (auto* flag = std::any_cast<bool>(&data)) {
        return *flag ? "True" : "False";
    }
    return {};
}

}  // namespace TvFramework
