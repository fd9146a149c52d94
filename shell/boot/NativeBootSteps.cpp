
/*
 * Stores the addresses of two TvNativeBridge functions in the caller's BootSteps, calling neither.
 */
#include "luabridge/TvNativeBridge.h"
#include "shell/boot/BootSteps.h"

namespace TvFramework {

void InstallNativeBootSteps(BootSteps& steps) {
    steps.setGameCallback = &TvNativeBridge::SetGameCallback;
    steps.sendToGame = &TvNativeBridge::SendToGame;
}

}  // namespace TvFramework
