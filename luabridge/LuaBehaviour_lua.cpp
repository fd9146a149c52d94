/*
 * Exposes LuaBehaviour to scripts. RegisterLuaBehaviour first makes the type known to the engine's
 * type registry, then describes its script class in one chain of methods, properties and their
 * help texts. Members whose arguments fit the script call are bound directly; small lambdas stand
 * in where a script may pass nil, turning it into an empty table or string before the C++ member
 * runs. The gate appears as a static property that reads and writes the same flag the C++ side
 * uses.
 */
#include <optional>
#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "luabridge/LuaBehaviour.h"

TV_REFLECT_DECLARE(TvFramework::LuaBehaviour);

namespace TvFramework {
void RegisterLuaBehaviour(luabind::Registry& registry) {
    // Known by name (node:AddComponent("LuaBehaviour"), templates, copies of scripted nodes);
    // Register is idempotent.
    engine::TypeRegistry::Global().Register<LuaBehaviour>();
    luabind::Class<LuaBehaviour> cls(registry, "LuaBehaviour");
    cls.Doc(
        "Forwards a node's engine events to a Lua table (Awake, Start, OnEnable, Update, OnDestroy, ...) and "
        "wires its buttons.");
    cls.BaseIfBound<engine::Behaviour>();
    cls.Method(
           "OnInit",
           [](LuaBehaviour& self, std::optional<luabind::LuaTable> table, std::optional<std::string> text) {
               // A nil table arrives as an empty LuaTable, which OnInit takes as absent: the
               // earlier script object stays attached and, with the gate open, its Awake is called
               // again.
               self.OnInit(table.value_or(luabind::LuaTable()), text.value_or(std::string()));
           })
        .Doc("luatable?, text?",
             "Attaches the script object (nil keeps the one it has), sets its transform and gameObject "
             "fields, caches its per-frame functions and calls its Awake; text has no effect.")
        .Method("AddClick", &LuaBehaviour::AddClick)
        .Doc("go, luafunc",
             "Calls luafunc(go) on each click of go's Button, recorded under go's name (a second name is an "
             "error; a node without a Button gets a warning).")
        .Method("RemoveClick", &LuaBehaviour::RemoveClick)
        .Doc("go", "Releases the click function recorded under go's name.")
        .Method("ClearClick", &LuaBehaviour::ClearClick)
        .Doc("", "Releases every recorded click function.")
        .Method("setLuaScript",
                [](LuaBehaviour& self, std::optional<luabind::LuaTable> table) {
                    self.setLuaScript(table.value_or(luabind::LuaTable()));
                })
        .Doc("luaTable?", "Sets the script object only: no caching, no Awake.")
        .Method("getLuaScript", &LuaBehaviour::getLuaScript)
        .Doc("", "The script object.")
        .StaticProperty(
            "initialize", [] { return static_cast<bool>(LuaBehaviour::initialize); },
            [](bool value) { LuaBehaviour::initialize = value; })
        .Doc("The gate of every call into Lua; the boot sets it true.")
        .Property(
            "luaTableObject", [](const LuaBehaviour& self) { return self.luaTableObject; },
            [](LuaBehaviour& self, std::optional<luabind::LuaTable> table) {
                // Assigning nil passes on an empty LuaTable, just as the setLuaScript method does,
                // so both ways of replacing the script object behave alike.
                self.setLuaScript(table.value_or(luabind::LuaTable()));
            })
        .Doc("The script object (writing it is setLuaScript).");
}

}  // namespace TvFramework
