#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "luabind/Registry.h"

namespace TvFramework {

// One script-visible class of the system: the full name scripts give LuaHelper.GetType
// ("TvFramework.Util", "AppConst" for classes of the global namespace) and the function beside the
// class (Foo_lua.cpp) that binds it.
struct ScriptClass {
    const char* fullName;
    luabind::RegisterFunction registerFunction;

    // The class's script name: the full name without its namespace.
    std::string_view ScriptName() const;
};

// The system's classes in registration order (the list in ScriptApi.cpp; adding a class is one
// line there). Everything else the scripts see comes from RegisterEngineApi.
const std::vector<ScriptClass>& ScriptClasses();

// Binds everything scripts can reach into the registry's interpreter: the engine classes first
// (system components derive from them), then the system's own classes in the order of
// ScriptClasses(). When `systemClasses` is given it receives the script names of every class the
// system's registrations created (a registration may bind helper types beside its class), which
// is what the contract test holds to the published member list.
void RegisterScriptApi(luabind::Registry& registry, std::vector<std::string>* systemClasses = nullptr);

// The system class of a full name, or null (LuaHelper.GetType).
const ScriptClass* FindScriptClass(std::string_view fullName);

// The generated reference section of docs/lua-api.md (between kDocBeginMarker and kDocEndMarker):
// every registered class and member, from the same registry that binds them.
std::string ScriptApiMarkdown(const luabind::Registry& registry,
                              const std::vector<std::string>& systemClasses);
inline constexpr const char* kDocBeginMarker = "<!-- BEGIN GENERATED SCRIPT API -->";
inline constexpr const char* kDocEndMarker = "<!-- END GENERATED SCRIPT API -->";

}  // namespace TvFramework
