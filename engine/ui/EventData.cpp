/*
 * Resolves the weak references held by event data at the moment they are asked for, so a destroyed
 * event system or raycaster reads as null.
 */
#include "engine/ui/EventData.h"

#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/EventSystem.h"

namespace engine {

bool RaycastResult::isValid() const {
    return module.Get() != nullptr && gameObject.Get() != nullptr;
}

// Without an explicit system the current one is taken once, here; a later change of current does
// not affect this event.
BaseEventData::BaseEventData(EventSystem* eventSystem)
    : eventSystem_(eventSystem ? eventSystem : EventSystem::current()) {}

EventSystem* BaseEventData::eventSystem() const {
    return eventSystem_.Get();
}

Node* BaseEventData::selectedObject() const {
    EventSystem* system = eventSystem();
    return system ? system->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(Node* node) {
    if (EventSystem* system = eventSystem()) {
        system->SetSelectedGameObject(node, this);
    }
}

// Repeating the same node leaves lastPress alone. Going A, null, B gives lastPress A after the
// second call and null after the third.
void PointerEventData::SetPointerPress(Node* node) {
    if (pointerPress == WeakRef<Node>(node)) {
        return;
    }
    lastPress = pointerPress;
    pointerPress = node;
}

Component* PointerEventData::enterEventCamera() const {
    BaseRaycaster* module = pointerCurrentRaycast.module.Get();
    return module ? module->eventCamera() : nullptr;
}

Component* PointerEventData::pressEventCamera() const {
    BaseRaycaster* module = pointerPressRaycast.module.Get();
    return module ? module->eventCamera() : nullptr;
}

}  // namespace engine
