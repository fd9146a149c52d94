#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Node;
}

namespace TvFramework {

// An operation the boot waits for (the manifest load); done when IsDone() says so.
class BootOperation {
  public:
    virtual ~BootOperation() = default;
    virtual bool IsDone() const = 0;
};

// The phases the boot hands to the layers that own them: the Lua runtime manager, the
// resource and asset bundle managers, the native bridge. Each layer fills its own entries
// when it registers; an empty entry is skipped, so the boot runs its order with whatever
// layers are linked into the player.
struct BootSteps {
    // Adds the managers between the loading view and the boot controller, in the boot's order
    // (LuaManager, ResourceManager, AssetBundleManager), and stores them in Main's fields.
    std::function<void(engine::Node& startupNode)> addManagers;
    // AssetBundleManager.Initialize(name): the operation to wait for, or none.
    std::function<std::shared_ptr<BootOperation>(const std::string& manifestBundle)> initializeManifest;
    // AssetBundleManager.Unload(name).
    std::function<void(const std::string& manifestBundle)> unloadManifest;
    // LuaBehaviour.initialize = value.
    std::function<void(bool value)> setLuaBehaviourInitialize;
    // LuaManager.InitStart() / Restart() / CallFunction(name).
    std::function<void()> startLua;
    std::function<void()> restartLua;
    std::function<void(const std::string& function)> callLuaFunction;
    // Whether Main.luaMgr exists.
    std::function<bool()> hasLuaManager;
    // TvNativeBridge.SetGameCallback / SendToGame.
    std::function<void(std::function<void(const std::string&)>)> setGameCallback;
    std::function<void(const std::string&)> sendToGame;

    static BootSteps& Current();
};

// Each layer's entries, defined beside the boot (boot/*BootSteps.cpp), which may see both
// the boot and the layer. The player installs them in this order, so the managers are added as
// LuaManager, ResourceManager, AssetBundleManager.
//
// Resource: ResourceManager and AssetBundleManager after whatever managers the entry already
// added; the manifest's Initialize and Unload.
void InstallResourceBootSteps(BootSteps& steps);
// Lua: makes every new interpreter bind the whole script API (RegisterScriptApi); LuaManager
// before whatever managers the entry already added, kept in Main.luaMgr; the gate, InitStart,
// Restart, CallFunction and whether the manager exists.
void InstallLuaBootSteps(BootSteps& steps);
// Native: Main's host entry points SetGameCallback and SendToGame reach TvNativeBridge.
void InstallNativeBootSteps(BootSteps& steps);
// Network: the networking library takes the runtime's editor mode (RuntimeEnv.IsEditorMode)
// for its "Try ip:port" line.
void InstallNetBootSteps(BootSteps& steps);
// The player's whole set, in the order above.
void InstallBootSteps(BootSteps& steps);

}  // namespace TvFramework
