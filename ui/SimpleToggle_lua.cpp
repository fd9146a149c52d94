/*
 * Exposes SimpleToggle to scripts: its methods, its reflected fields and, through a script
 * callback wrapper, OnChange.
 */
#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "ui/ScriptCallback.h"
#include "ui/SimpleToggle.h"
#include "ui/SimpleToggleGroup.h"

void RegisterSimpleToggle(luabind::Registry& registry) {
    using S = SimpleToggle;
    luabind::Class<S> cls(registry, "SimpleToggle");
    cls.Doc("A lightweight switch showing one of two nodes; reports changes to OnChange.");
    cls.BaseIfBound<TvEmpty4Raycast>();
    cls.Method("SetValue", &S::SetValue)
        .Doc("isOn: boolean", "Sets the state and the images: no callback, no group.")
        .Method("ChangeValue", &S::ChangeValue)
        .Doc("isOn: boolean", "Sets the state and the images, then calls OnChange; no group.")
        .Method("TurnOn", &S::TurnOn)
        .Doc("A click: flips the toggle, or in a group turns it on.")
        .Fields();
    // OnChange is not among the reflected fields, so Fields() does not cover it and it is bound
    // here.
    ui_lua::BindCallback<&S::OnChange, S, bool>(cls, "OnChange");
    // Doc describes the binding made just before it, so it has to follow BindCallback directly.
    cls.Doc("function(isOn): called on clicks and ChangeValue.");
    cls.FieldDoc("onImage", "Shown while on.");
    cls.FieldDoc("offImage", "Shown while off.");
    // A script's write goes straight to the field and skips RefreshImage; SetValue changes both.
    cls.FieldDoc("isOn", "The state (writing it changes no image).");
    cls.FieldDoc("group", "The exclusive group (not visible to scripts).");
}
