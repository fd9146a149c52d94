/*
 * Exposes the listener to Lua: two delegate types, the eleven handler fields, the eleven event
 * methods and Get. Scripts normally fetch a node's listener with Get and set its fields; calling
 * an event method by hand takes the same path through Raise as a real event. The delegate types
 * are bound first and nested in the class last. The hit area type is bound here too.
 */
#include "engine/scene/Node.h"
#include "engine/ui/EventData.h"
#include "luabind/LuaBind.h"
#include "ui/TvEmpty4Raycast.h"
#include "ui/UIEventListener.h"

namespace {

using L = UIEventListener;

// The field is a template argument of deduced type, so this one helper serves both the pointer and
// the base delegates.
template <auto Field>
void BindHandler(luabind::Class<L>& cls, const char* name, const char* doc) {
    cls.Field(name, Field).Doc(doc);
}

// The member pointer is fixed at compile time, so the lambda captures nothing. The parameter type
// is spelled out, hence a separate helper for the events that carry BaseEventData; picking the
// wrong one does not compile.
template <void (L::*Operation)(engine::PointerEventData&)>
void BindPointerOperation(luabind::Class<L>& cls, const char* name) {
    cls.Method(name, [](L& self, engine::PointerEventData& data) { (self.*Operation)(data); })
        .Doc("eventData: PointerEventData", "Calls the matching handler with (node, eventData), if set.");
}

template <void (L::*Operation)(engine::BaseEventData&)>
void BindBaseOperation(luabind::Class<L>& cls, const char* name) {
    cls.Method(name, [](L& self, engine::BaseEventData& data) { (self.*Operation)(data); })
        .Doc("eventData: BaseEventData", "Calls the matching handler with (node, eventData), if set.");
}

// The delegate types are nested in the listener (UIEventListener.VoidPointerDelegate) and are the
// same class tables as the globals of those names.
void NestDelegateType(luabind::Registry& registry, const char* name) {
    lua_State* state = registry.state();
    // Pushes the delegate's class table, which must already be a global under this name; otherwise
    // Lua pushes nil and there is no type to nest.
    lua_getglobal(state, name);
    luabind::detail::SetClassEntry(state, &luabind::TagOf<L>(), "__constants", name);
}

}  // namespace

void RegisterUIEventListener(luabind::Registry& registry) {
    // The two signatures differ in the event type alone: a selection or cancel handler gets a
    // BaseEventData, without the pointer details.
    luabind::BindDelegate<void(engine::Node*, engine::PointerEventData&)>(registry, "VoidPointerDelegate");
    registry.Describe("handlers?", "A pointer handler: function(go, eventData); combine with + and -.");
    luabind::BindDelegate<void(engine::Node*, engine::BaseEventData&)>(registry, "VoidBaseDelegate");
    registry.Describe("handlers?", "A selection handler: function(go, eventData); combine with + and -.");

    luabind::Class<L> cls(registry, "UIEventListener");
    cls.Doc("The pointer handlers of a UI node: eleven fields of combinable functions (+ and -).");
    cls.BaseIfBound<engine::EventTrigger>();
    cls.StaticMethod("Get", &L::Get)
        .Doc("go: Node -> UIEventListener", "The listener of go, added first when it has none.");
    // These names start with a capital On and run the handlers; the fields below start with a
    // small on and hold them. OnPointerClick, for example, runs onClick.
    BindPointerOperation<&L::OnPointerClick>(cls, "OnPointerClick");
    BindPointerOperation<&L::OnPointerDown>(cls, "OnPointerDown");
    BindPointerOperation<&L::OnPointerUp>(cls, "OnPointerUp");
    BindPointerOperation<&L::OnPointerEnter>(cls, "OnPointerEnter");
    BindPointerOperation<&L::OnPointerExit>(cls, "OnPointerExit");
    BindBaseOperation<&L::OnSelect>(cls, "OnSelect");
    BindBaseOperation<&L::OnCancel>(cls, "OnCancel");
    BindPointerOperation<&L::OnScroll>(cls, "OnScroll");
    BindPointerOperation<&L::OnBeginDrag>(cls, "OnBeginDrag");
    BindPointerOperation<&L::OnDrag>(cls, "OnDrag");
    BindPointerOperation<&L::OnEndDrag>(cls, "OnEndDrag");
    // Assigning a plain function replaces whatever the field held, so scripts sharing a node's
    // listener should combine theirs with + to keep the others.
    BindHandler<&L::onClick>(cls, "onClick", "VoidPointerDelegate: a press and release on the node.");
    BindHandler<&L::onDown>(cls, "onDown", "VoidPointerDelegate: the pointer pressed on the node.");
    BindHandler<&L::onUp>(cls, "onUp",
                          "VoidPointerDelegate: the pointer released after a press on the node.");
    BindHandler<&L::onEnter>(cls, "onEnter", "VoidPointerDelegate: the pointer enters the node's area.");
    BindHandler<&L::onExit>(cls, "onExit", "VoidPointerDelegate: the pointer leaves it.");
    BindHandler<&L::onSelect>(cls, "onSelect", "VoidBaseDelegate: the node becomes the selected UI object.");
    BindHandler<&L::onCancel>(cls, "onCancel",
                              "VoidBaseDelegate: the cancel input while the node is selected.");
    BindHandler<&L::onScroll>(cls, "onScroll", "VoidPointerDelegate: the mouse wheel over the node.");
    BindHandler<&L::onBeginDrag>(cls, "onBeginDrag", "VoidPointerDelegate: a drag starts on the node.");
    BindHandler<&L::onDrag>(cls, "onDrag", "VoidPointerDelegate: each drag movement.");
    BindHandler<&L::onEndDrag>(cls, "onEndDrag", "VoidPointerDelegate: the drag ends.");
    // Has to follow both the BindDelegate calls, which create the globals read here, and the class
    // binding, whose table receives the entries.
    NestDelegateType(registry, "VoidPointerDelegate");
    NestDelegateType(registry, "VoidBaseDelegate");

    // A type only: for equality tests and AddComponent.
    luabind::Class<TvEmpty4Raycast> hitArea(registry, "TvEmpty4Raycast");
    hitArea.Doc("An invisible hit area: draws nothing, yet catches pointer events in its rect.");
    hitArea.BaseIfBound<engine::MaskableGraphic>();
}
