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
