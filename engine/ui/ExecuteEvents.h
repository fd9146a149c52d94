#pragma once

#include "engine/ui/EventInterfaces.h"

#include <vector>

namespace engine {

class Component;
class Node;

// Delivery of UI events to the components of a node.
//
// Execute calls every enabled component on the node that implements the kind's interface, in
// component order; a handler may destroy nodes and components (destroyed ones are skipped). It
// returns true when at least one handler was called. Pointer kinds need a PointerEventData and
// Move an AxisEventData; other data is refused with an error in the log. Exceptions escaping a
// handler are logged and delivery goes on.
class ExecuteEvents {
  public:
    static bool Execute(Node* target, BaseEventData& eventData, EventKind kind);
    // Execute on target, then its parent, and so on; stops at the first node that handled the
    // event and returns it (null when none did).
    static Node* ExecuteHierarchy(Node* root, BaseEventData& eventData, EventKind kind);
    // The first node from root upwards with a handler for kind, or null.
    static Node* GetEventHandler(Node* root, EventKind kind);
    static bool CanHandleEvent(const Node* node, EventKind kind);
    // The enabled components on node that handle kind.
    static std::vector<Component*> GetEventList(const Node* node, EventKind kind);
};

}  // namespace engine
