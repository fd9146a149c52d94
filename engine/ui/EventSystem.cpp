/*
 * Decides which event system is current, moves the selection between nodes and orders ray cast
 * hits. Enabled systems sit in one static list, entered in OnEnable and left in OnDisable or the
 * destructor; current() prefers an explicitly chosen system and otherwise takes the head of that
 * list. ProcessCurrent hands the frame to that system's input module. Selection changes go out
 * through ExecuteEvents as Deselect and Select calls.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

WeakRef<EventSystem>& Chosen() {
    static WeakRef<EventSystem> chosen;
    return chosen;
}

}  // namespace

EventSystem::EventSystem() : module_(std::make_unique<PointerInputModule>(*this)) {}

EventSystem::~EventSystem() {
    if (listed_) {
        std::erase(Systems(), this);
    }
}

EventSystem* EventSystem::current() {
    if (EventSystem* chosen = Chosen().Get(); chosen && chosen->isActiveAndEnabled()) {
        return chosen;
    }
    return Systems().empty() ? nullptr : Systems().front();
}

// A disabled system can be chosen: it is not listed yet, but current() returns it once it is
// enabled. Null drops the choice and leaves the list order as it was.
void EventSystem::SetCurrent(EventSystem* system) {
    Chosen() = system;
    if (system && system->listed_) {
        // The chosen one moves to the front so it stays current while enabled.
        std::erase(Systems(), system);
        Systems().insert(Systems().begin(), system);
    }
}

void EventSystem::OnEnable() {
    UIBehaviour::OnEnable();
    UiSystem::EnsureInstalled();
    if (!listed_) {
        Systems().push_back(this);
        listed_ = true;
    }
}

// The choice made by SetCurrent survives this, so re-enabling the chosen system makes it current
// again.
void EventSystem::OnDisable() {
    if (listed_) {
        std::erase(Systems(), this);
        listed_ = false;
    }
    UIBehaviour::OnDisable();
}

void EventSystem::Start() {
    // A selection made before Start wins over the configured first one.
    if (!selected_.Get() && firstSelected_.Get()) {
        SetSelectedGameObject(firstSelected_.Get());
    }
}

void EventSystem::SetSelectedGameObject(Node* selected, BaseEventData* pointer) {
    if (selecting_) {
        Log::Error("EventSystem: attempting to select a node while already selecting one; ignored.");
        return;
    }
    if (selected_.Get() == selected) {
        return;
    }
    // Set before any handler runs, so a handler that selects again is turned away above. Execute
    // catches what handlers throw, so the flag is still cleared at the end.
    selecting_ = true;
    BaseEventData fallback(this);
    BaseEventData& data = pointer ? *pointer : fallback;
    if (Node* old = selected_.Get()) {
        ExecuteEvents::Execute(old, data, EventKind::Deselect);
    }
    // Changed between the two calls: a Deselect handler still sees the old node as selected, a
    // Select handler the new one.
    selected_ = selected;
    if (Node* now = selected_.Get()) {
        ExecuteEvents::Execute(now, data, EventKind::Select);
    }
    selecting_ = false;
}

bool EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs) {
    const BaseRaycaster* lm = lhs.module.Get();
    const BaseRaycaster* rm = rhs.module.Get();
    // Raycaster priorities matter only when both raycasters still exist and differ; two hits of
    // one raycaster go straight to the sorting fields.
    if (lm && rm && lm != rm) {
        if (lm->sortOrderPriority() != rm->sortOrderPriority()) {
            return lm->sortOrderPriority() > rm->sortOrderPriority();
        }
        if (lm->renderOrderPriority() != rm->renderOrderPriority()) {
            return lm->renderOrderPriority() > rm->renderOrderPriority();
        }
    }
    if (lhs.sortingLayer != rhs.sortingLayer) {
        return lhs.sortingLayer > rhs.sortingLayer;
    }
    if (lhs.sortingOrder != rhs.sortingOrder) {
        return lhs.sortingOrder > rhs.sortingOrder;
    }
    // Depth counts only under the same root raycaster; otherwise depth 9 against 2 is ignored and
    // distance decides.
    if (lhs.depth != rhs.depth && lm && rm && lm->rootRaycaster() == rm->rootRaycaster()) {
        return lhs.depth > rhs.depth;
    }
    if (lhs.distance != rhs.distance) {
        return lhs.distance < rhs.distance;
    }
    return lhs.index < rhs.index;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    const std::vector<BaseRaycaster*> raycasters = BaseRaycaster::allRaycasters();
    int order = 0;
    for (BaseRaycaster* raycaster : raycasters) {
        if (!raycaster->IsActive()) {
            continue;
        }
        const std::size_t first = results.size();
        raycaster->Raycast(eventData, results);
        // Index orders hits across raycasters too: earlier raycasters first, as found.
        for (std::size_t i = first; i < results.size(); ++i) {
            // With two hits from the first raycaster and one from the second, the indices are 0, 1
            // and 2, replacing whatever the raycaster wrote.
            results[i].index = static_cast<float>(order++);
        }
    }
    std::stable_sort(results.begin(), results.end(), &EventSystem::RaycastComparer);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    return module_->IsPointerOverGameObject(pointerId);
}

void EventSystem::Process() {
    module_->Process();
}

void EventSystem::ProcessCurrent() {
    if (EventSystem* system = current()) {
        system->Process();
    }
}

void EventSystem::ResetStatics() {
    Systems().clear();
    Chosen().Reset();
}

}  // namespace engine

TV_REFLECT(engine::EventSystem, "EventSystem", engine::UIBehaviour) {
    type.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Property("firstSelectedGameObject", &EventSystem::firstSelectedGameObject,
                  &EventSystem::SetFirstSelectedGameObject);
}
