#include "engine/reflect/Reflect.h"
#include "luabridge/TvNativeBridge.h"
#include "luabridge/binding/LuaBind.h"

TV_REFLECT_DECLARE(TvNativeBridge);

// Scripts add the component themselves (the shell creates none), so its type must be known by
// name; Register is idempotent.
void RegisterTvNativeBridge(luabind::Registry& registry) {
    engine::TypeRegistry::Global().Register<TvNativeBridge>();
    luabind::Class<TvNativeBridge>(registry, "TvNativeBridge")
        .Constant("NAME", std::string(TvNativeBridge::NAME))
        // The Lua function becomes a delegate tied to its interpreter: once that interpreter is
        // closed, a kept callback does nothing.
        .StaticMethod("Init", [](luabind::LuaFunction onResult) {
            TvNativeBridge::Init(luabind::MakeDelegate<void(const std::string&)>(std::move(onResult)));
        })
        .StaticMethod("SendToSdk", &TvNativeBridge::SendToSdk)
        .Method("OnResult", &TvNativeBridge::OnResult)
        .StaticMethod("SetGameCallback", [](luabind::LuaFunction callback) {
            TvNativeBridge::SetGameCallback(luabind::MakeDelegate<void(const std::string&)>(std::move(callback)));
        })
        .StaticMethod("SendToGame", &TvNativeBridge::SendToGame);
}
