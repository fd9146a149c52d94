#pragma once

#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace TvFramework {

class GameManager;

// The start-up component. Before its first frame it creates every manager of the shell on
// its own node; the last of them, GameManager, runs the boot. The host app's entry points
// are static so a host can call them before the game's scene exists.
class Main : public engine::Behaviour {
    ENGINE_COMPONENT(Main)

  public:
    static engine::WeakRef<engine::Component> luaMgr;
    static engine::WeakRef<engine::Component> resourceMgr;
    static engine::WeakRef<engine::Component> assetBundleMgr;
    static engine::WeakRef<GameManager> gameMgr;
    static bool m_Loaded;
    static std::function<void()> OnGameLoaded;

    // The scene that holds the start-up node when a host app loads the game.
    static constexpr const char* MainScenePath = "Game/Scenes/main";

    void Start() override;

    static void LoadGame(std::function<void()> onLoaded);
    static void StartGame();
    static void SetGameCallback(std::function<void(const std::string&)> callback);
    static void SendToGame(const std::string& jsonStr);

    // Back to the state of a fresh process (tests).
    static void ResetForTests();
};

}  // namespace TvFramework
