#pragma once

namespace TvFramework {

struct BootSteps;

// Makes every new interpreter bind the whole script API (RegisterScriptApi) and fills the boot's
// Lua entries: addManagers adds LuaManager to the start-up node (before
// whatever managers the entry already added, which follow it in the boot's order) and keeps it
// in Main.luaMgr; setLuaBehaviourInitialize, startLua (InitStart), restartLua (Restart),
// callLuaFunction and hasLuaManager act on that manager. Defined with the boot
// (shell/boot/LuaBootSteps.cpp), which may see both the boot and this layer.
void InstallLuaBootSteps(BootSteps& steps);

}  // namespace TvFramework
