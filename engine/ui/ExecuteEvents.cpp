/*
 * Delivers UI events to the components of a node by asking which handler interfaces they
 * implement. Execute checks that the data fits the kind, collects the enabled handlers with
 * GetEventList, and passes each to Call, which invokes the one method for that kind. The hierarchy
 * functions walk from a node towards the root: GetEventHandler only searches, while
 * ExecuteHierarchy delivers and stops at the first node that has a handler. Handlers may destroy
 * nodes and components, so weak references are held while they run.
 */
#include "engine/ui/ExecuteEvents.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/EventData.h"

#include <exception>

namespace engine {
namespace {

// The cast looks at the concrete class of the component, so implementing the interface is enough
// to receive the event. A new kind needs a case here and in Call, and a name in EventKindName; one
// that carries pointer data also belongs in IsPointerKind.
bool Handles(Component* c, EventKind kind) {
    switch (kind) {
        case EventKind::PointerEnter:
            return dynamic_cast<IPointerEnterHandler*>(c) != nullptr;
        case EventKind::PointerExit:
            return dynamic_cast<IPointerExitHandler*>(c) != nullptr;
        case EventKind::PointerDown:
            return dynamic_cast<IPointerDownHandler*>(c) != nullptr;
        case EventKind::PointerUp:
            return dynamic_cast<IPointerUpHandler*>(c) != nullptr;
        case EventKind::PointerClick:
            return dynamic_cast<IPointerClickHandler*>(c) != nullptr;
        case EventKind::InitializePotentialDrag:
            return dynamic_cast<IInitializePotentialDragHandler*>(c) != nullptr;
        case EventKind::BeginDrag:
            return dynamic_cast<IBeginDragHandler*>(c) != nullptr;
        case EventKind::Drag:
            return dynamic_cast<IDragHandler*>(c) != nullptr;
        case EventKind::EndDrag:
            return dynamic_cast<IEndDragHandler*>(c) != nullptr;
        case EventKind::Drop:
            return dynamic_cast<IDropHandler*>(c) != nullptr;
        case EventKind::Scroll:
            return dynamic_cast<IScrollHandler*>(c) != nullptr;
        case EventKind::UpdateSelected:
            return dynamic_cast<IUpdateSelectedHandler*>(c) != nullptr;
        case EventKind::Select:
            return dynamic_cast<ISelectHandler*>(c) != nullptr;
        case EventKind::Deselect:
            return dynamic_cast<IDeselectHandler*>(c) != nullptr;
        case EventKind::Move:
            return dynamic_cast<IMoveHandler*>(c) != nullptr;
        case EventKind::Submit:
            return dynamic_cast<ISubmitHandler*>(c) != nullptr;
        case EventKind::Cancel:
            return dynamic_cast<ICancelHandler*>(c) != nullptr;
    }
    return false;
}

// Kinds whose handlers take PointerEventData. UpdateSelected, Select, Deselect, Submit and Cancel
// accept any event data, and Move is checked separately in Execute.
bool IsPointerKind(EventKind kind) {
    switch (kind) {
        case EventKind::PointerEnter:
        case EventKind::PointerExit:
        case EventKind::PointerDown:
        case EventKind::PointerUp:
        case EventKind::PointerClick:
        case EventKind::InitializePotentialDrag:
        case EventKind::BeginDrag:
        case EventKind::Drag:
        case EventKind::EndDrag:
        case EventKind::Drop:
        case EventKind::Scroll:
            return true;
        default:
            return false;
    }
}

// Requires that Handles was true for the same component and kind: the cast results are
// dereferenced unchecked, and a mismatch would be a null dereference.
void Call(Component* c, BaseEventData& data, EventKind kind) {
    // Pointer kinds were checked by the caller to carry pointer data; cast only for those.
    auto p = [&data]() -> PointerEventData* { return static_cast<PointerEventData*>(&data); };
    switch (kind) {
        case EventKind::PointerEnter:
            dynamic_cast<IPointerEnterHandler*>(c)->OnPointerEnter(*p());
            return;
        case EventKind::PointerExit:
            dynamic_cast<IPointerExitHandler*>(c)->OnPointerExit(*p());
            return;
        case EventKind::PointerDown:
            dynamic_cast<IPointerDownHandler*>(c)->OnPointerDown(*p());
            return;
        case EventKind::PointerUp:
            dynamic_cast<IPointerUpHandler*>(c)->OnPointerUp(*p());
            return;
        case EventKind::PointerClick:
            dynamic_cast<IPointerClickHandler*>(c)->OnPointerClick(*p());
            return;
        case EventKind::InitializePotentialDrag:
            dynamic_cast<IInitializePotentialDragHandler*>(c)->OnInitializePotentialDrag(*p());
            return;
        case EventKind::BeginDrag:
            dynamic_cast<IBeginDragHandler*>(c)->OnBeginDrag(*p());
            return;
        case EventKind::Drag:
            dynamic_cast<IDragHandler*>(c)->OnDrag(*p());
            return;
        case EventKind::EndDrag:
            dynamic_cast<IEndDragHandler*>(c)->OnEndDrag(*p());
            return;
        case EventKind::Drop:
            dynamic_cast<IDropHandler*>(c)->OnDrop(*p());
            return;
        case EventKind::Scroll:
            dynamic_cast<IScrollHandler*>(c)->OnScroll(*p());
            return;
        case EventKind::UpdateSelected:
            dynamic_cast<IUpdateSelectedHandler*>(c)->OnUpdateSelected(data);
            return;
        case EventKind::Select:
            dynamic_cast<ISelectHandler*>(c)->OnSelect(data);
            return;
        case EventKind::Deselect:
            dynamic_cast<IDeselectHandler*>(c)->OnDeselect(data);
            return;
        case EventKind::Move:
            // Execute has already confirmed the axis type; static_cast alone would not notice
            // wrong data.
            dynamic_cast<IMoveHandler*>(c)->OnMove(static_cast<AxisEventData&>(data));
            return;
        case EventKind::Submit:
            dynamic_cast<ISubmitHandler*>(c)->OnSubmit(data);
            return;
        case EventKind::Cancel:
            dynamic_cast<ICancelHandler*>(c)->OnCancel(data);
            return;
    }
}

}  // namespace

const char* EventKindName(EventKind kind) {
    // Indexed by the enum's value, so the order must follow EventKind. Too many names do not
    // compile, but a missing one leaves a null entry at the end.
    static const char* const names[kEventKindCount] = {
        "PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick", "InitializePotentialDrag",
        "BeginDrag",    "Drag",        "EndDrag",     "Drop",      "Scroll",       "UpdateSelected",
        "Select",       "Deselect",    "Move",        "Submit",    "Cancel"};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kEventKindCount ? names[i] : "?";
}

// Keeps component order, which becomes the call order in Execute. A null or destroyed node gives
// an empty list.
std::vector<Component*> ExecuteEvents::GetEventList(const Node* node, EventKind kind) {
    std::vector<Component*> out;
    if (!node || node->IsDestroyed()) {
        return out;
    }
    for (const auto& component : node->components()) {
        if (component->isActiveAndEnabled() && Handles(component.get(), kind)) {
            out.push_back(component.get());
        }
    }
    return out;
}

bool ExecuteEvents::CanHandleEvent(const Node* node, EventKind kind) {
    return !GetEventList(node, kind).empty();
}

bool ExecuteEvents::Execute(Node* target, BaseEventData& data, EventKind kind) {
    // Checked before any handler runs, since Call casts the data without a test. Wrong data is
    // logged and counts as not handled.
    if (IsPointerKind(kind) && !dynamic_cast<PointerEventData*>(&data)) {
        Log::Error(Concat("ExecuteEvents: ", EventKindName(kind), " needs pointer event data"));
        return false;
    }
    if (kind == EventKind::Move && !dynamic_cast<AxisEventData*>(&data)) {
        Log::Error("ExecuteEvents: Move needs axis event data");
        return false;
    }
    const std::vector<Component*> handlers = GetEventList(target, kind);
    // The list is fixed here: components added by a handler are not called for this event, and
    // ones destroyed meanwhile read as null.
    std::vector<WeakRef<Component>> refs(handlers.begin(), handlers.end());
    for (const auto& ref : refs) {
        Component* c = ref.Get();
        // An earlier handler may have destroyed or disabled this one.
        if (!c || c->IsDestroyed() || !c->isActiveAndEnabled()) {
            continue;
        }
        // A handler that throws is logged, and the remaining ones still run.
        try {
            Call(c, data, kind);
        } catch (const std::exception& error) {
            Log::Error(Concat("Exception in ", EventKindName(kind), " handler on '", c->name(),
                              "': ", error.what()));
        } catch (...) {
            Log::Error(Concat("Exception in ", EventKindName(kind), " handler on '", c->name(),
                              "': unknown exception"));
        }
    }
    // Says that handlers were found, not that they succeeded: with two handlers, the first
    // throwing and the second disabled by it, this is still true.
    return !handlers.empty();
}

// Calls no handler, so it can find the target before an event is sent. The search starts at root
// itself and skips nodes whose handlers are disabled.
Node* ExecuteEvents::GetEventHandler(Node* root, EventKind kind) {
    for (Transform* t = root && !root->IsDestroyed() ? root->transform() : nullptr; t; t = t->parent()) {
        if (CanHandleEvent(t->node(), kind)) {
            return t->node();
        }
    }
    return nullptr;
}

// For a label inside a button inside a panel, a click on the label finds no handler there, runs
// the button's and returns the button; the panel is not tried. Null means that no node handled it,
// or that the handling node was destroyed by its own handler.
Node* ExecuteEvents::ExecuteHierarchy(Node* root, BaseEventData& data, EventKind kind) {
    // The chain is taken first: handlers may re-parent or destroy nodes of it.
    std::vector<WeakRef<Node>> chain;
    for (Transform* t = root && !root->IsDestroyed() ? root->transform() : nullptr; t; t = t->parent()) {
        chain.emplace_back(t->node());
    }
    for (const auto& ref : chain) {
        Node* node = ref.Get();
        // A node destroyed before its turn is skipped, and the walk goes on with the next ancestor
        // in the saved chain.
        if (node && Execute(node, data, kind)) {
            return ref.Get();  // a handler may have destroyed it
        }
    }
    return nullptr;
}

}  // namespace engine
