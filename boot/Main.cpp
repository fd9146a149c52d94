#include "boot/Main.h"

#include "boot/AppView.h"
#include "boot/BootSteps.h"
#include "boot/GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "luabridge/GameTypes.h"

namespace TvFramework {

engine::WeakRef<engine::Component> Main::luaMgr;
engine::WeakRef<engine::Component> Main::resourceMgr;
engine::WeakRef<engine::Component> Main::assetBundleMgr;
engine::WeakRef<GameManager> Main::gameMgr;
bool Main::m_Loaded = false;
std::function<void()> Main::OnGameLoaded;

void Main::Start() {
    // Before anything loads a template or a scene: the same list the packer validated them with.
    RegisterGameTypes();
    // Each creation hook runs inside its add, so the order of the adds is the order of the
    // work: the loading view must listen before the boot raises LOADING_START.
    engine::Node& self = *node();
    self.AddComponent<AppView>();
    if (auto& addManagers = BootSteps::Current().addManagers) {
        addManagers(self);
    }
    gameMgr = self.AddComponent<GameManager>();
}

void Main::LoadGame(std::function<void()> onLoaded) {
    if (m_Loaded) {
        engine::Log::Warning("Game Has Loaded.");
        return;
    }
    m_Loaded = true;
    OnGameLoaded = std::move(onLoaded);
    engine::SceneManager::LoadSceneAsync(MainScenePath, engine::LoadSceneMode::Additive);
}

void Main::StartGame() {
    const bool missing = !BootSteps::Current().hasLuaManager || !BootSteps::Current().hasLuaManager();
    engine::Log::Error(std::string("luaMgr") + (missing ? "True" : "False"));
    if (!m_Loaded) {
        engine::Log::Warning("Please Load Game.");
        return;
    }
    if (!missing && BootSteps::Current().callLuaFunction) {
        BootSteps::Current().callLuaFunction("GameMain.StartGame");
    }
}

void Main::SetGameCallback(std::function<void(const std::string&)> callback) {
    if (auto& set = BootSteps::Current().setGameCallback) {
        set(std::move(callback));
    }
}

void Main::SendToGame(const std::string& jsonStr) {
    if (!m_Loaded) {
        engine::Log::Warning("Please Load Game.");
        return;
    }
    if (auto& send = BootSteps::Current().sendToGame) {
        send(jsonStr);
    }
}

void Main::ResetForTests() {
    luaMgr = nullptr;
    resourceMgr = nullptr;
    assetBundleMgr = nullptr;
    gameMgr = nullptr;
    m_Loaded = false;
    OnGameLoaded = nullptr;
}

}  // namespace TvFramework
