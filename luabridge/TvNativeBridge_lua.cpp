#include <string>

#include "engine/reflect/Reflect.h"
#include "luabind/LuaBind.h"
#include "luabridge/TvNativeBridge.h"

TV_REFLECT_DECLARE(TvNativeBridge);

namespace {

// The Lua function becomes a delegate tied to its interpreter: once that interpreter is closed,
// a kept callback does nothing.
std::function<void(const std::string&)> Delegate(luabind::LuaFunction function) {
    return luabind::MakeDelegate<void(const std::string&)>(std::move(function));
}

}  // namespace

void RegisterTvNativeBridge(luabind::Registry& registry) {
    // Scripts add the component themselves (the shell creates none), so its type must be known
    // by name; Register is idempotent.
    engine::TypeRegistry::Global().Register<TvNativeBridge>();
    luabind::Class<TvNativeBridge> cls(registry, "TvNativeBridge");
    cls.BaseIfBound<engine::Behaviour>();
    cls.Constant("NAME", std::string(TvNativeBridge::NAME))
        .StaticMethod(
            "Init",
            [](luabind::LuaFunction onResult) { TvNativeBridge::Init(Delegate(std::move(onResult))); })
        .StaticMethod("SendToSdk", &TvNativeBridge::SendToSdk)
        .Method("OnResult", &TvNativeBridge::OnResult)
        .StaticMethod("SetGameCallback",
                      [](luabind::LuaFunction callback) {
                          TvNativeBridge::SetGameCallback(Delegate(std::move(callback)));
                      })
        .StaticMethod("SendToGame", &TvNativeBridge::SendToGame);
}
