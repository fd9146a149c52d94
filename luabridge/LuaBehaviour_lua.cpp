#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/binding/LuaBind.h"

namespace TvFramework {
namespace {

// Behaviour's members (enabled, gameObject ...) reach LuaBehaviour only when the class list
// bound Behaviour before it; bound alone (tests, a minimal player) it stands on Object.
bool IsBound(lua_State* L, const luabind::ClassTag* tag) {
    luabind::PushClassMetatable(L, tag);
    const bool bound = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return bound;
}

}  // namespace

void RegisterLuaBehaviour(luabind::Registry& registry) {
    luabind::Class<LuaBehaviour> cls(registry, "LuaBehaviour");
    if (IsBound(registry.state(), &luabind::TagOf<engine::Behaviour>())) {
        cls.Base<engine::Behaviour>();
    }
    cls.Method(
           "OnInit",
           [](LuaBehaviour& self, std::optional<luabind::LuaTable> table, std::optional<std::string> text) {
               self.OnInit(table.value_or(luabind::LuaTable()), text.value_or(std::string()));
           })
        .Method("AddClick", &LuaBehaviour::AddClick)
        .Method("RemoveClick", &LuaBehaviour::RemoveClick)
        .Method("ClearClick", &LuaBehaviour::ClearClick)
        .Method("setLuaScript",
                [](LuaBehaviour& self, std::optional<luabind::LuaTable> table) {
                    self.setLuaScript(table.value_or(luabind::LuaTable()));
                })
        .Method("getLuaScript", &LuaBehaviour::getLuaScript)
        .StaticProperty(
            "initialize", [] { return static_cast<bool>(LuaBehaviour::initialize); },
            [](bool value) { LuaBehaviour::initialize = value; })
        .Property(
            "luaTableObject", [](const LuaBehaviour& self) { return self.luaTableObject; },
            [](LuaBehaviour& self, std::optional<luabind::LuaTable> table) {
                self.setLuaScript(table.value_or(luabind::LuaTable()));
            });
}

}  // namespace TvFramework
