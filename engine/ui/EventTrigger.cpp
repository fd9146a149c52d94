/*
 * Forwards each UI event handler to Run with the matching kind, and Run invokes the configured
 * entries of that kind in list order. The event data goes through unchanged as BaseEventData, so a
 * callback for a pointer or move event receives the derived object by reference to its base.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/EventData.h"

namespace engine {

void EventTrigger::Run(EventKind kind, BaseEventData& eventData) {
    // By index: a callback may add entries.
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        if (triggers[i].eventID == kind) {
            // Invoked through a copy: a callback that adds entries can make the vector reallocate,
            // which would destroy the stored callback while it is running.
            TriggerEvent callback = triggers[i].callback;
            callback.Invoke(eventData);
        }
    }
}

void EventTrigger::OnPointerEnter(PointerEventData& e) {
    Run(EventKind::PointerEnter, e);
}
void EventTrigger::OnPointerExit(PointerEventData& e) {
    Run(EventKind::PointerExit, e);
}
void EventTrigger::OnPointerDown(PointerEventData& e) {
    Run(EventKind::PointerDown, e);
}
void EventTrigger::OnPointerUp(PointerEventData& e) {
    Run(EventKind::PointerUp, e);
}
void EventTrigger::OnPointerClick(PointerEventData& e) {
    Run(EventKind::PointerClick, e);
}
void EventTrigger::OnInitializePotentialDrag(PointerEventData& e) {
    Run(EventKind::InitializePotentialDrag, e);
}
void EventTrigger::OnBeginDrag(PointerEventData& e) {
    Run(EventKind::BeginDrag, e);
}
void EventTrigger::OnDrag(PointerEventData& e) {
    Run(EventKind::Drag, e);
}
void EventTrigger::OnEndDrag(PointerEventData& e) {
    Run(EventKind::EndDrag, e);
}
void EventTrigger::OnDrop(PointerEventData& e) {
    Run(EventKind::Drop, e);
}
void EventTrigger::OnScroll(PointerEventData& e) {
    Run(EventKind::Scroll, e);
}
void EventTrigger::OnUpdateSelected(BaseEventData& e) {
    Run(EventKind::UpdateSelected, e);
}
void EventTrigger::OnSelect(BaseEventData& e) {
    Run(EventKind::Select, e);
}
void EventTrigger::OnDeselect(BaseEventData& e) {
    Run(EventKind::Deselect, e);
}
void EventTrigger::OnMove(AxisEventData& e) {
    Run(EventKind::Move, e);
}
void EventTrigger::OnSubmit(BaseEventData& e) {
    Run(EventKind::Submit, e);
}
void EventTrigger::OnCancel(BaseEventData& e) {
    Run(EventKind::Cancel, e);
}

}  // namespace engine

TV_REFLECT(engine::EventTrigger, "EventTrigger", engine::Behaviour) {}
