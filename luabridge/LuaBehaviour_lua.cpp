#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/binding/LuaBind.h"
#include "luabridge/engine/EngineBinding.h"

namespace TvFramework {
void RegisterLuaBehaviour(luabind::Registry& registry) {
    // Scripts may also add it by name: node:AddComponent("LuaBehaviour").
    engine_lua::AddComponentFactory(
        "LuaBehaviour", [](engine::Node& node) -> engine::Component* { return node.AddComponent<LuaBehaviour>(); });
    luabind::Class<LuaBehaviour> cls(registry, "LuaBehaviour");
    cls.BaseIfBound<engine::Behaviour>();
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
