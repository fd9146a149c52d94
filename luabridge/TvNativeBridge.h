#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Behaviour.h"

namespace luabind {
class Registry;
}
namespace engine {
class NativeClass;
}

// The scripts' line to the phone's native SDK. Requests go out as one string through a static
// method of the native class; answers come back as the native message "OnResult" to the node
// named "NativeBridge" (which is why the component renames its node) and are handed to the one
// callback given to Init. The scripts add the component to a node; the shell creates none.
//
// The callback belongs to the interpreter that was running when Init was called. It is dropped
// when the game reboots (shell event REBOOT_GAME), so answers that arrive before the new
// interpreter's Init are dropped with a warning instead of reaching a closed interpreter; the
// native class handle stays, so the new Init reports it as a duplicate and replaces it.
class TvNativeBridge : public engine::Behaviour {
    ENGINE_COMPONENT(TvNativeBridge)

  public:
    static constexpr const char* NAME = "NativeBridge";
    static constexpr const char* CALLBACK_NAME = "OnResult";
    static constexpr const char* NativeClassName = "com.tavrekosh.common.TvEngineBridge";
    static constexpr const char* ReceiverSetter = "setReceiver";
    static constexpr const char* NotifyMethod = "receiveFromEngine";

    using ResultCallback = std::function<void(const std::string& data)>;

    void Awake() override;
    bool ReceiveMessage(std::string_view method, std::string_view argument) override;

    // An answer of the native side.
    void OnResult(const std::string& data);

    // Binds to the native class and keeps `onResult` as the receiver of every answer. Again:
    // the old handle is reported and released, the newest callback wins.
    static void Init(ResultCallback onResult);
    static void SendToSdk(const std::string& param);

    // The host app's entry points (Main forwards them). They have no behaviour in this game:
    // the callback is not kept and the message is not delivered.
    static void SetGameCallback(std::function<void(const std::string&)> callback);
    static void SendToGame(const std::string& data);

    // The native class handle while the bridge is bound (null before Init).
    static const engine::NativeClass* tvEngineBridge();
    static bool HasCallback();

    // Drops handle and callback (tests; a fresh process).
    static void ResetForTests();
};

// The script-visible members (TvNativeBridge_lua.cpp), for the one list of bound classes.
void RegisterTvNativeBridge(luabind::Registry& registry);
