#include "engine/native/NativeMessages.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"

#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Message {
    std::string nodeName;
    std::string method;
    std::string text;
};

struct MessageQueue {
    std::mutex mutex;
    std::vector<Message> pending;  // sent since the current frame began
    std::vector<Message> due;      // sent before it: delivered at this frame's BeforeUpdate
    bool resetHandler = false;
    bool hooked = false;
};

MessageQueue& Queue() {
    static MessageQueue queue;
    return queue;
}

// At the start of a frame everything sent so far becomes due; what is sent later in the frame
// waits for the next one.
void PromotePending() {
    MessageQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    if (queue.due.empty()) {
        queue.due.swap(queue.pending);
    } else {
        queue.due.insert(queue.due.end(), std::make_move_iterator(queue.pending.begin()),
                         std::make_move_iterator(queue.pending.end()));
        queue.pending.clear();
    }
}

void Deliver(const Message& message) {
    Node* node = Node::Find(message.nodeName);
    if (node == nullptr) {
        Log::Warning(Concat("NativeMessages: no active node named '", message.nodeName, "' for message '",
                            message.method, "'; the message is dropped."));
        return;
    }
    if (!node->SendMessage(message.method, message.text)) {
        Log::Warning(Concat("NativeMessages: no component of node '", message.nodeName, "' handles '",
                            message.method, "'; the message is dropped."));
    }
}

void DeliverDue() {
    std::vector<Message> due;
    {
        MessageQueue& queue = Queue();
        std::lock_guard lock(queue.mutex);
        due.swap(queue.due);
    }
    // The lock is not held here: a receiver may send (its answer then waits a frame).
    for (const Message& message : due) {
        Deliver(message);
    }
}

void AddHooks() {
    Runtime::AddFrameHook(FramePoint::FrameStart, PromotePending);
    Runtime::AddFrameHook(FramePoint::BeforeUpdate, DeliverDue);
    Queue().hooked = true;
}

void OnRuntimeReset() {
    MessageQueue& queue = Queue();
    {
        std::lock_guard lock(queue.mutex);
        queue.pending.clear();
        queue.due.clear();
    }
    // Reset dropped every frame hook; once installed, delivery stays installed.
    AddHooks();
}

}  // namespace

void NativeMessages::Send(std::string nodeName, std::string method, std::string text) {
    MessageQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.pending.push_back({std::move(nodeName), std::move(method), std::move(text)});
}

void NativeMessages::Install() {
    MessageQueue& queue = Queue();
    if (!queue.resetHandler) {
        queue.resetHandler = true;
        Runtime::AddResetHandler(OnRuntimeReset);
    }
    if (!queue.hooked) {
        AddHooks();
    }
}

std::size_t NativeMessages::PendingCount() {
    MessageQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    return queue.pending.size() + queue.due.size();
}

}  // namespace engine
