/*
 * Keeps one shared link between scripts and a native class. Init looks the class up and stores the
 * callback, SendToSdk passes strings out through the handle, and answers come in through
 * ReceiveMessage and OnResult. Both handle and callback sit in one static BridgeState, so
 * component instances hold no state of their own. Requests need an earlier Init that found the
 * class, while answers need only a stored callback.
 */
#include "luabridge/TvNativeBridge.h"

#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/native/NativeClass.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "shell/EventDispatcher.h"
#include "shell/GameEvent.h"

TV_REFLECT(TvNativeBridge, "TvNativeBridge", engine::Behaviour) {}

namespace {

// The two fields vary independently: an Init that finds no native class leaves a callback without
// a handle, and a reboot leaves a handle without a callback.
struct BridgeState {
    std::optional<engine::NativeClass> tvEngineBridge;
    TvNativeBridge::ResultCallback luaCallback;
};

// The function-local static is built on first use, so even a call during static initialisation
// finds it constructed.
BridgeState& State() {
    static BridgeState state;
    return state;
}

// Who the bridge's reboot registration belongs to, so Init can replace it rather than add one.
class RebootListener final : public TvFramework::IEventListener {};
RebootListener rebootListener;

void ListenForReboot() {
    using TvFramework::EventDispatcher;
    EventDispatcher::RemoveEvent(&rebootListener);
    // The callback's interpreter is about to be replaced; until the new one calls Init, answers
    // have nobody to go to.
    EventDispatcher::RegisterEvent(TvFramework::GameEvent::REBOOT_GAME, &rebootListener,
                                   [](const TvFramework::EventData&) { State().luaCallback = nullptr; });
}

}  // namespace

void TvNativeBridge::Awake() {
    // The native side addresses answers by node name.
    node()->SetName(NAME);
}

bool TvNativeBridge::ReceiveMessage(std::string_view method, std::string_view argument) {
    if (method != CALLBACK_NAME) {
        return false;
    }
    OnResult(std::string(argument));
    return true;
}

void TvNativeBridge::OnResult(const std::string& data) {
    // A copy: the callback may call Init (replacing itself) or reboot the game while it runs.
    ResultCallback callback = State().luaCallback;
    if (!callback) {
        engine::Log::Warning("TvNativeBridge: onResult is null");
        return;
    }
    callback(data);
}

void TvNativeBridge::Init(ResultCallback onResult) {
    BridgeState& state = State();
    if (state.tvEngineBridge && state.tvEngineBridge->IsOpen()) {
        engine::Log::Error("duplicate create tvEngineBridge.");
        state.tvEngineBridge->Release();
    }
    // Cleared before the lookup, so that a failed Find leaves the bridge unbound and SendToSdk
    // drops requests instead of using the earlier handle.
    state.tvEngineBridge.reset();
    engine::NativeClass handle = engine::NativeClass::Find(NativeClassName);
    if (handle) {
        // Tells the native side where to answer: NAME is the node name set in Awake, and
        // CALLBACK_NAME is the one method ReceiveMessage accepts.
        handle.CallStatic(ReceiverSetter, NAME, CALLBACK_NAME);
        state.tvEngineBridge = std::move(handle);
    } else {
        engine::Log::Warning(engine::Concat("TvNativeBridge: the native class ", NativeClassName,
                                            " is not available on this platform; requests are not sent."));
    }
    // Stored even when the class was not found, so HasCallback can be true while tvEngineBridge()
    // returns null.
    state.luaCallback = std::move(onResult);
    ListenForReboot();
    engine::Log::Info("TvNativeBridge inited.");
}

void TvNativeBridge::SendToSdk(const std::string& param) {
    BridgeState& state = State();
    if (!state.tvEngineBridge || !state.tvEngineBridge->IsOpen()) {
        engine::Log::Warning(
            "TvNativeBridge: the bridge is not initialised (call Init first); request dropped.");
        return;
    }
    state.tvEngineBridge->CallStatic(NotifyMethod, param);
}

void TvNativeBridge::SetGameCallback(std::function<void(const std::string&)> /*callback*/) {}

void TvNativeBridge::SendToGame(const std::string& /*data*/) {}

const engine::NativeClass* TvNativeBridge::tvEngineBridge() {
    const auto& handle = State().tvEngineBridge;
    // The pointer refers to the object inside the shared state, which Init and ResetForTests
    // destroy, so it must not be kept across those calls.
    return handle && handle->IsOpen() ? &*handle : nullptr;
}

bool TvNativeBridge::HasCallback() {
    return static_cast<bool>(State().luaCallback);
}

void TvNativeBridge::ResetForTests() {
    BridgeState& state = State();
    state.tvEngineBridge.reset();
    state.luaCallback = nullptr;
    TvFramework::EventDispatcher::RemoveEvent(&rebootListener);
}
