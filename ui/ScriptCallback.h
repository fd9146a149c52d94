#pragma once

#include "luabind/LuaBind.h"

#include <functional>
#include <utility>

// A script's function held by a kit component as a plain std::function. Reading the member back
// gives the script its own function; a callback set from C++ reads as nil.
namespace ui_lua {

template <typename... Args>
struct ScriptCallback {
    luabind::LuaFunction function;
    void operator()(Args... args) const { function.Invoke(args...); }
};

template <typename... Args>
std::function<void(Args...)> FromScript(luabind::LuaFunction function) {
    if (function.IsEmpty()) {
        return {};
    }
    return ScriptCallback<Args...>{std::move(function)};
}

template <typename... Args>
luabind::LuaFunction ToScript(const std::function<void(Args...)>& callback) {
    const auto* held = callback.template target<ScriptCallback<Args...>>();
    return held != nullptr ? held->function : luabind::LuaFunction();
}

// Binds the std::function member `Member` of C as a read-write script property.
template <auto Member, typename C, typename... Args>
void BindCallback(luabind::Class<C>& cls, const char* name) {
    cls.Property(
        name, [](const C& self) { return ToScript<Args...>(self.*Member); },
        [](C& self, luabind::LuaFunction function) {
            self.*Member = FromScript<Args...>(std::move(function));
        });
}

}  // namespace ui_lua
