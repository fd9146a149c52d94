/*
 * Declares a component that implements the whole set of UI event interfaces and maps each event to
 * configured callbacks. ExecuteEvents finds handlers by interface and not by configured entries,
 * so an enabled trigger counts as handling all these kinds even with an empty list. An event sent
 * up the tree with ExecuteHierarchy therefore stops at its node at the latest, and handlers on its
 * parents do not get it.
 */
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIEvent.h"

#include <vector>

namespace engine {

// Receives every kind of UI event and runs the callbacks configured for that kind, in order.
// Subclasses override the handlers they want to treat differently.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
    ENGINE_COMPONENT(EventTrigger)

  public:
    using TriggerEvent = UIEvent<BaseEventData&>;
    // One event kind and what to run for it; several entries may share a kind, and each of them
    // runs.
    struct Entry {
        EventKind eventID = EventKind::PointerClick;
        TriggerEvent callback;
    };

    EventTrigger() = default;

    std::vector<Entry> triggers;

    // An override replaces the forwarding to Run, so a subclass that still wants the configured
    // callbacks calls the base method or Run itself.
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnDrop(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;

  protected:
    // Does not look at whether the event was used, so Use() in one callback does not hold back the
    // next.
    void Run(EventKind kind, BaseEventData& eventData);
};

}  // namespace engine
