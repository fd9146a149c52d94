#pragma once

#include "engine/core/Delegate.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/EventTrigger.h"

namespace engine {
class Node;
class BaseEventData;
class PointerEventData;
}  // namespace engine

// How scripts hear pointer input on a UI node: eleven handler fields, each a combinable list of
// functions called with (this node, the event) for the matching event the event system delivers.
// An empty field drops its event. The event trigger's own configured entries are not run for these
// eleven events, and nothing is filtered by button: handlers check the event's button themselves.
//
// Because the listener takes drag events, a listened node inside a scroll view keeps its drags:
// the scroll view behind it does not move when the drag starts on the node.
class UIEventListener final : public engine::EventTrigger {
    ENGINE_COMPONENT(UIEventListener)

  public:
    using VoidPointerDelegate = engine::Delegate<void(engine::Node*, engine::PointerEventData&)>;
    using VoidBaseDelegate = engine::Delegate<void(engine::Node*, engine::BaseEventData&)>;

    UIEventListener() = default;

    // The listener of go, added first when it has none.
    static UIEventListener* Get(engine::Node* go);

    VoidPointerDelegate onClick;
    VoidPointerDelegate onDown;
    VoidPointerDelegate onUp;
    VoidPointerDelegate onEnter;
    VoidPointerDelegate onExit;
    VoidBaseDelegate onSelect;
    VoidBaseDelegate onCancel;
    VoidPointerDelegate onScroll;
    VoidPointerDelegate onBeginDrag;
    VoidPointerDelegate onDrag;
    VoidPointerDelegate onEndDrag;

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnSelect(engine::BaseEventData& eventData) override;
    void OnScroll(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnCancel(engine::BaseEventData& eventData) override;

  private:
    template <typename Handler, typename Event>
    void Raise(const Handler& handler, Event& eventData) {
        if (!handler) {
            return;
        }
        // A copy: a handler may reassign the field it is called through. A handler may also
        // destroy this node at once; the handlers after it are then not handed the freed node.
        const Handler call = handler;
        const engine::WeakRef<engine::Node> go(node());
        if (call.size() == 1) {
            call(go.Get(), eventData);
            return;
        }
        for (const typename Handler::Member& member : call.members()) {
            engine::Node* target = go.Get();
            if (target == nullptr) {
                return;
            }
            Handler (*member.call)(target, eventData);
        }
    }
};
