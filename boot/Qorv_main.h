#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

// The host harness: a component of a host app's scene that plays the host app's part, so the
// embedded start (Main.LoadGame, Main.StartGame, host messages) can be run without one.
// `tvshell run --host` starts a first scene holding it instead of the start-up node.
//
// Host messages are JSON objects {"cmd": <text>, "data": <object>}; "/c/exitGame" from the game
// means the host leaves the game.
class Qorv_main : public engine::Behaviour {
    ENGINE_COMPONENT(Qorv_main)

  public:
    // Hands OnGameCallback to Main.SetGameCallback, then Main.LoadGame without a loaded-callback.
    void Start() override;

    // For a UI button (the index is not used): Main.StartGame().
    void OnButtonClick1(int index);
    // Sends {"cmd":"test","data":{"context":"this is a msg"}} through Main.SendToGame.
    void SendToGame();
    // A message from the game to the host.
    void OnGameCallback(const std::string& jsonStr);

    // The message SendToGame sends.
    static std::string TestMessage();

    // Makes the scene the harness loads, "Game/Scenes/main", available when no loaded bundle
    // provides it: a built-in scene of one start-up node "Main" with the Main component. Bundles
    // still come first (the asset pump keeps this provider as its fallback). Scenes are
    // providers of the engine, so call it again after each Runtime::Reset.
    static void InstallMainSceneFallback();
};
