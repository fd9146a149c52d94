
/*
 * Hands the host app's callback and messages straight on to TvNativeBridge.
 */
#include "boot/BootSteps.h"
#include "luabridge/TvNativeBridge.h"

namespace TvFramework {

void InstallNativeBootSteps(BootSteps& steps) {
    steps.setGameCallback = &TvNativeBridge::SetGameCallback;
    steps.sendToGame = &TvNativeBridge::SendToGame;
}

}  // namespace TvFramework
