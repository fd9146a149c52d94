/*
 * Exposes the event system component, raycast hits and the two event data classes to scripts. The
 * event's links to nodes are weak references, so they pass through small getter and setter
 * factories that turn them into plain node pointers and back, while simple values are bound as
 * fields. RegisterEventSystemAndData is the way in: it binds the event system, then the hit and
 * button types, then the base event and finally the pointer event that derives from it.
 */
#include <optional>

#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "luabind/engine/EngineBinding.h"

// The UI event system's event data for scripts: what a pointer or selection handler receives
// (onDrag(go, eventData), scrollRect:OnDrag(eventData), ...). A handler gets its own copy of the
// event, safe to keep after the call; scripts that simulate input build one with New.
namespace luabind {
namespace {

using namespace engine;  // NOLINT: the UI classes, by their script names

using Button = PointerEventData::InputButton;

// A node field of the event as a read-write property.
template <WeakRef<Node> PointerEventData::*Field>
auto NodeGetter() {
    // The member is a template argument, so the lambda captures nothing and each field gets a
    // getter of its own type. Get() resolves the weak reference at the time of the read, so a node
    // destroyed since the event was filled in reads as null instead of dangling.
    return [](const PointerEventData& e) { return (e.*Field).Get(); };
}
template <WeakRef<Node> PointerEventData::*Field>
auto NodeSetter() {
    // Stores the node as a weak reference: putting a node into an event does not keep it alive.
    return [](PointerEventData& e, Node* node) { e.*Field = node; };
}

void RegisterEventSystem(luabind::Registry& registry) {
    // ComponentClass, unlike a bare Class, also records the name for component lookups such as
    // GetComponentByName. The selection is read through currentSelectedGameObject, which has no
    // setter; scripts change it with SetSelectedGameObject, whose lambda fixes the script's form
    // to a single node argument.
    ComponentClass<EventSystem>(registry, "EventSystem")
        .Base<Behaviour>()
        .Fields()
        .StaticProperty("current", &EventSystem::current, &EventSystem::SetCurrent)
        .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
        .Method("SetSelectedGameObject",
                [](EventSystem& system, Node* node) { system.SetSelectedGameObject(node); });
}

void RegisterRaycastResult(luabind::Registry& registry) {
    // The hit node is computed by node() and can't be assigned, while the plain values can. The
    // pointer event returns its hits by value, so eventData.pointerCurrentRaycast.distance = 5
    // changes a temporary copy and leaves the event as it was.
    luabind::Class<RaycastResult>(registry, "RaycastResult")
        .Property("gameObject", [](const RaycastResult& r) { return r.node(); })
        .Field("distance", &RaycastResult::distance)
        .Field("depth", &RaycastResult::depth)
        .Field("sortingLayer", &RaycastResult::sortingLayer)
        .Field("sortingOrder", &RaycastResult::sortingOrder)
        .Field("worldPosition", &RaycastResult::worldPosition)
        .Field("worldNormal", &RaycastResult::worldNormal)
        .Field("screenPosition", &RaycastResult::screenPosition)
        .Property("isValid", &RaycastResult::isValid);
}

void RegisterEventData(luabind::Registry& registry) {
    // Hits and the button enum come first because PointerEventData, bound last, exposes values of
    // both types.
    RegisterRaycastResult(registry);
    luabind::Enum<Button>(registry, "PointerEventDataInputButton",
                          {{"Left", Button::Left}, {"Right", Button::Right}, {"Middle", Button::Middle}});

    // The event system is optional: New() leaves the optional empty and value_or turns that into a
    // null pointer, so a script can build an event with no event system behind it.
    luabind::Class<BaseEventData>(registry, "BaseEventData")
        .Constructor(
            [](std::optional<EventSystem*> system) { return BaseEventData(system.value_or(nullptr)); })
        .Property("used", &BaseEventData::used)
        .Method("Use", &BaseEventData::Use)
        .Method("Reset", &BaseEventData::Reset)
        .Property("selectedObject", &BaseEventData::selectedObject, &BaseEventData::SetSelectedObject);

    // Must follow BaseEventData, which it names as its base and from which scripts get used, Use,
    // Reset and selectedObject. Most node links use the generic setter, but pointerPress is
    // written through SetPointerPress, so keep that call rather than assigning the field directly.
    // lastPress has no setter at all.
    luabind::Class<PointerEventData>(registry, "PointerEventData")
        .Base<BaseEventData>()
        .Constructor(
            [](std::optional<EventSystem*> system) { return PointerEventData(system.value_or(nullptr)); })
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Field("button", &PointerEventData::button)
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("clickTime", &PointerEventData::clickTime)
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("eligibleForClick", &PointerEventData::eligibleForClick)
        .Field("useDragThreshold", &PointerEventData::useDragThreshold)
        .Field("dragging", &PointerEventData::dragging)
        .Property("pointerEnter", NodeGetter<&PointerEventData::pointerEnter>(),
                  NodeSetter<&PointerEventData::pointerEnter>())
        .Property("pointerPress", NodeGetter<&PointerEventData::pointerPress>(),
                  [](PointerEventData& e, Node* node) { e.SetPointerPress(node); })
        .Property("lastPress", NodeGetter<&PointerEventData::lastPress>())
        .Property("rawPointerPress", NodeGetter<&PointerEventData::rawPointerPress>(),
                  NodeSetter<&PointerEventData::rawPointerPress>())
        .Property("pointerDrag", NodeGetter<&PointerEventData::pointerDrag>(),
                  NodeSetter<&PointerEventData::pointerDrag>())
        // Copies of the hits under the pointer now and at the press.
        .Property("pointerCurrentRaycast", [](const PointerEventData& e) { return e.pointerCurrentRaycast; })
        .Property("pointerPressRaycast", [](const PointerEventData& e) { return e.pointerPressRaycast; })
        .Property("pressEventCamera", &PointerEventData::pressEventCamera)
        .Property("enterEventCamera", &PointerEventData::enterEventCamera)
        .Method("IsPointerMoving", &PointerEventData::IsPointerMoving)
        .Method("IsScrolling", &PointerEventData::IsScrolling);
}

}  // namespace

void RegisterEventSystemAndData(luabind::Registry& registry) {
    // The helpers sit in the unnamed namespace, so this function is the one that RegisterEngineApi
    // can link to.
    RegisterEventSystem(registry);
    RegisterEventData(registry);
}

}  // namespace luabind
