/*
 * Fills the boot's hooks with Lua work: creating the LuaManager, starting and restarting it, and
 * calling a script function by name. The manager is looked up through Main::luaMgr on each call,
 * so once it is gone those calls do nothing and hasLuaManager answers false.
 */
#include "boot/BootSteps.h"
#include "boot/Main.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaManager.h"
#include "luabridge/ScriptApi.h"

namespace TvFramework {
namespace {

LuaManager* Manager() {
    return dynamic_cast<LuaManager*>(Main::luaMgr.Get());
}

}  // namespace

void InstallLuaBootSteps(BootSteps& steps) {
    // The player's interpreters see the whole script API, not only LuaBehaviour.
    LuaManager::SetClassBinder([](luabind::Registry& registry) { RegisterScriptApi(registry); });
    // The hook already present is captured before the assignment replaces it and runs second, so
    // the LuaManager is added ahead of the managers it creates.
    steps.addManagers = [others = steps.addManagers](engine::Node& startupNode) {
        Main::luaMgr = startupNode.AddComponent<LuaManager>();
        if (others) {
            others(startupNode);
        }
    };
    steps.setLuaBehaviourInitialize = [](bool value) { LuaBehaviour::initialize = value; };
    steps.startLua = [] {
        if (LuaManager* manager = Manager()) {
            manager->InitStart();
        }
    };
    steps.restartLua = [] {
        if (LuaManager* manager = Manager()) {
            manager->Restart();
        }
    };
    steps.callLuaFunction = [](const std::string& function) {
        if (LuaManager* manager = Manager()) {
            manager->CallFunction(function);
        }
    };
    steps.hasLuaManager = [] { return Manager() != nullptr; };
}

}  // namespace TvFramework
