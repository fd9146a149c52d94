/*
 * Answers the scripts' native calls on the desktop. One call stores where answers go; the other
 * turns its request into JSON text and queues it as a native message to that place.
 */
#include "tools/tvshell/DesktopSdkBridge.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/native/NativeMessages.h"

namespace tvshell {

bool DesktopSdkBridge::CallStatic(std::string_view method, std::span<const std::string> args,
                                  std::string& result) {
    result.clear();
    if (method == "setReceiver" && args.size() == 2) {
        receiverNode_ = args[0];
        receiverMessage_ = args[1];
        return true;
    }
    if (method == "receiveFromEngine" && args.size() == 1) {
        if (receiverNode_.empty()) {
            engine::Log::Warning(
                "DesktopSdkBridge: a request arrived before setReceiver; it is not answered.");
            // Still true: the method is known, only its answer is dropped. False is left for an
            // unknown name or a wrong argument count.
            return true;
        }
        engine::NativeMessages::Send(receiverNode_, receiverMessage_, EchoOf(args[0]));
        return true;
    }
    return false;
}

std::string DesktopSdkBridge::EchoOf(const std::string& request) {
    nlohmann::ordered_json answer;
    answer["cmd"] = "echo";
    // The request is stored as a string, not parsed, so its quotes come out escaped: {"a":1}
    // becomes "{\"a\":1}".
    answer["data"]["request"] = request;
    // Requests are the scripts' text and need not be valid UTF-8; replace rather than throw.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<DesktopSdkBridge> RegisterDesktopSdkBridge() {
    auto bridge = std::make_shared<DesktopSdkBridge>();
    engine::RegisterNativeClass(DesktopSdkBridge::ClassName, bridge);
    return bridge;
}

}  // namespace tvshell
