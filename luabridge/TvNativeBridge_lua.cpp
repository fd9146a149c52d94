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
    cls.Doc("The bridge to the phone's native SDK: requests out as texts, answers back to one Lua callback.");
    cls.BaseIfBound<engine::Behaviour>();
    cls.Constant("NAME", std::string(TvNativeBridge::NAME))
        .Doc("\"NativeBridge\", the node the native SDK answers.")
        .StaticMethod(
            "Init",
            [](luabind::LuaFunction onResult) { TvNativeBridge::Init(Delegate(std::move(onResult))); })
        .Doc("onResult",
             "Registers the node \"NativeBridge\" with the native SDK class and keeps onResult(text) for "
             "its answers; a second Init logs a duplicate and replaces both.")
        .StaticMethod("SendToSdk", &TvNativeBridge::SendToSdk)
        .Doc("param", "Sends a text unchanged to the native SDK (before Init: a warning, nothing sent).")
        .Method("OnResult", &TvNativeBridge::OnResult)
        .Doc("data", "Hands an SDK answer to the script callback (the native side calls it).")
        .StaticMethod("SetGameCallback",
                      [](luabind::LuaFunction callback) {
                          TvNativeBridge::SetGameCallback(Delegate(std::move(callback)));
                      })
        .Doc("callback", "A host app entry point that has no effect: the callback is not kept.")
        .StaticMethod("SendToGame", &TvNativeBridge::SendToGame)
        .Doc("data", "A host app entry point that has no effect: the text is not delivered.");
}
