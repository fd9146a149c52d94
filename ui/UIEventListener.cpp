/*
 * Finds or adds the listener of a node and turns the event system's virtual calls into script
 * handler calls. Each override passes its own field to Raise, which does the rest.
 */
#include "ui/UIEventListener.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/ui/EventData.h"

UIEventListener* UIEventListener::Get(engine::Node* go) {
    if (go == nullptr) {
        return nullptr;
    }
    // An existing listener is reused, so callers asking for the same node share one set of
    // handlers.
    if (auto* listener = go->GetComponent<UIEventListener>()) {
        return listener;
    }
    return go->AddComponent<UIEventListener>();
}

// Raise comes last in each override: a handler may destroy the node, and this listener with it, so
// no member may be touched afterwards.
void UIEventListener::OnPointerEnter(engine::PointerEventData& e) {
    Raise(onEnter, e);
}
void UIEventListener::OnPointerExit(engine::PointerEventData& e) {
    Raise(onExit, e);
}
void UIEventListener::OnDrag(engine::PointerEventData& e) {
    Raise(onDrag, e);
}
void UIEventListener::OnPointerDown(engine::PointerEventData& e) {
    Raise(onDown, e);
}
void UIEventListener::OnPointerUp(engine::PointerEventData& e) {
    Raise(onUp, e);
}
void UIEventListener::OnPointerClick(engine::PointerEventData& e) {
    Raise(onClick, e);
}
void UIEventListener::OnSelect(engine::BaseEventData& e) {
    Raise(onSelect, e);
}
void UIEventListener::OnScroll(engine::PointerEventData& e) {
    Raise(onScroll, e);
}
void UIEventListener::OnBeginDrag(engine::PointerEventData& e) {
    Raise(onBeginDrag, e);
}
void UIEventListener::OnEndDrag(engine::PointerEventData& e) {
    Raise(onEndDrag, e);
}
void UIEventListener::OnCancel(engine::BaseEventData& e) {
    Raise(onCancel, e);
}

// The handlers are set by scripts at run time; a template only places the component.
TV_REFLECT(UIEventListener, "UIEventListener", engine::EventTrigger) {}
