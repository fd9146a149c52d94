#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Messages from native code to a scene node by name: how a native SDK answers the game (the
// native side knows a node name and a message name, nothing else). A message is handed to the
// active node of that name through Node::SendMessage(method, text).
//
// Delivery is on the main thread at FramePoint::BeforeUpdate of the first frame that begins
// after the message was sent, never inside the frame that sent it (native answers are
// asynchronous; a bridge must not see its answer before the call that caused it returns to the
// frame loop). Messages arrive in the order they were sent. A message for a node that does not
// exist, or that no component handles, is dropped with a warning.
class NativeMessages {
  public:
    // Any thread.
    static void Send(std::string nodeName, std::string method, std::string text);

    // Hooks delivery into the frame loop: once, and again after every Runtime::Reset (which also
    // drops the messages not yet delivered). Main thread; NativeClass::Find calls it, so whoever
    // reaches native code gets its answers. Idempotent.
    static void Install();

    // Messages sent but not yet delivered.
    static std::size_t PendingCount();
};

}  // namespace engine
