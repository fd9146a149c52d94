#pragma once

namespace TvFramework {

struct BootSteps;

// Connects Main's host entry points (SetGameCallback, SendToGame) to TvNativeBridge.
void InstallNativeBootSteps(BootSteps& steps);

}  // namespace TvFramework
