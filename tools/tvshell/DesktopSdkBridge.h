#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/native/NativeClass.h"

namespace tvshell {

// The desktop stand-in of the phone's SDK bridge class "com.tavrekosh.common.TvEngineBridge",
// so the game's native bridge runs end to end in the player. "setReceiver"(node, message)
// says where answers go; each "receiveFromEngine"(request) is answered with a JSON echo,
//     {"cmd":"echo","data":{"request":"<the request text>"}}
// sent as a native message, so it reaches the receiver on a later frame, as a phone's would.
// A request before any receiver is set is logged and not answered.
class DesktopSdkBridge final : public engine::NativeClassImplementation {
  public:
    static constexpr const char* ClassName = "com.tavrekosh.common.TvEngineBridge";

    bool CallStatic(std::string_view method, std::span<const std::string> args, std::string& result) override;

    // The answer sent for `request`.
    static std::string EchoOf(const std::string& request);

    const std::string& receiverNode() const { return receiverNode_; }
    const std::string& receiverMessage() const { return receiverMessage_; }

  private:
    std::string receiverNode_;
    std::string receiverMessage_;
};

// Registers a new stand-in under its class name; returns it.
std::shared_ptr<DesktopSdkBridge> RegisterDesktopSdkBridge();

}  // namespace tvshell
