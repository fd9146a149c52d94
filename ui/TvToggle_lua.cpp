/*
 * Describes TvToggle to the script layer as one luabind class. The methods forward to the toggle,
 * while the property setters have side effects: writing isOn ends in Set with callbacks, and
 * writing group ends in SetGroup. The event property hands out a ScriptEvent made from the toggle
 * and a lookup function, and is assigned by copying another event's listeners.
 */
#include <stdexcept>
#include <string>

#include "engine/scene/RectTransform.h"
#include "engine/ui/EventData.h"
#include "luabind/LuaBind.h"
#include "luabind/engine/EngineBinding.h"
#include "ui/TvToggle.h"
#include "ui/TvToggleGroup.h"

void RegisterTvToggle(luabind::Registry& registry) {
    using T = TvToggle;
    using BoolEvent = luabind::ScriptEvent<bool>;
    luabind::Class<T> cls(registry, "TvToggle");
    cls.Doc("The game's on/off control; its group keeps one member on.");
    cls.BaseIfBound<engine::Selectable>();
    // Each Doc call describes the member declared just before it, so the two have to be moved
    // together.
    cls.Method("Rebuild", [](T& self, engine::CanvasUpdate stage) { self.Rebuild(stage); })
        .Doc("stage", "Nothing: the toggle has no rebuild step.")
        .Method("LayoutComplete", &T::LayoutComplete)
        .Doc("Nothing.")
        .Method("GraphicUpdateComplete", &T::GraphicUpdateComplete)
        .Doc("Nothing.")
        .Method("OnPointerClick", [](T& self, engine::PointerEventData& data) { self.OnPointerClick(data); })
        .Doc("eventData: PointerEventData", "A left click flips the toggle (when active and interactable).")
        .Method("OnSubmit", [](T& self, engine::BaseEventData& data) { self.OnSubmit(data); })
        .Doc("eventData: BaseEventData", "Flips the toggle (when active and interactable).")
        .Fields()
        // Scripts switch with callbacks and join groups with the others turned off; templates
        // load both silently.
        .Property("isOn", &T::isOn, &T::SetIsOn)
        .Doc("The state; setting it raises onValueChanged when it changes.")
        // The group class has no binding of its own, so the setter takes any object and names
        // the class itself when handed something else.
        .Property("group", &T::group,
                  [](T& self, engine::Object* value) {
                      // A null value is accepted: the cast gives null, the check below lets it
                      // pass, and SetGroup(nullptr) leaves the current group.
                      auto* group = dynamic_cast<TvToggleGroup*>(value);
                      if (value != nullptr && group == nullptr) {
                          // The type name is available only through Component, hence the general
                          // wording for other objects. The throw comes before SetGroup, so the
                          // toggle keeps its present group.
                          const auto* other = dynamic_cast<const engine::Component*>(value);
                          throw std::invalid_argument("TvToggle.group: TvToggleGroup expected, got " +
                                                      (other != nullptr ? std::string(other->TypeName())
                                                                        : std::string("another object")));
                      }
                      // SetGroup also brings the graphic to the current state at once, which the
                      // template setter in TvToggle.cpp does not do.
                      self.SetGroup(group);
                  })
        .Doc("The exclusive group (not visible to scripts): leaves the old, joins the new.")
        .Property(
            "onValueChanged",
            [](T& self) {
                // The lookup returns the field by reference, so the handle reaches the live event,
                // not a copy. Its static_cast relies on the component being the toggle passed
                // alongside it.
                return BoolEvent(&self, [](engine::Component& c) -> engine::UIEvent<bool>& {
                    return static_cast<T&>(c).onValueChanged;
                });
            },
            [](T& self, BoolEvent& from) {
                // Taken into a local before the field is written, so the source may be this same
                // toggle's event.
                T::ToggleEvent copy = from.Listeners();
                self.onValueChanged = copy;
            })
        .Doc("The ToggleEvent raised with the new state; assign another toggle's to share its listeners.");
    // Both names here are ones TvToggle.cpp gives to TV_REFLECT, so a rename there has to be
    // carried over.
    cls.FieldDoc("toggleTransition", "None or Fade: how state changes are shown.");
    cls.FieldDoc("graphic", "The root of the on-visuals: every UI graphic on and under it fades.");
}
