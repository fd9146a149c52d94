#include "net/Network.h"
#include "shell/RuntimeEnv.h"
#include "boot/BootSteps.h"

namespace TvFramework {

void InstallNetBootSteps(BootSteps& /*steps*/) {
    // Asked on every StartTcp, so it follows the editor switch as it is at that moment.
    DaxFramework::Network::SetEditorModeProvider([] { return RuntimeEnv::IsEditorMode(); });
}

void InstallBootSteps(BootSteps& steps) {
    InstallResourceBootSteps(steps);
    InstallLuaBootSteps(steps);
    InstallNativeBootSteps(steps);
    InstallNetBootSteps(steps);
}

}  // namespace TvFramework
