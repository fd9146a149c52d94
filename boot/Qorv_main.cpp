/*
 * Plays the host's side of the embedded start: Start registers the message callback and then loads
 * the game, the button starts it, and SendToGame passes a test message in. Messages coming back
 * are logged and parsed, and the exit command adds a log line of its own.
 */
#include "boot/Qorv_main.h"

#include <nlohmann/json.hpp>

#include "boot/Main.h"
#include "engine/assets/AssetPump.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

void Qorv_main::Start() {
    // The callback can outlive this component, so it holds a weak reference and drops a message
    // that arrives after the component is destroyed.
    engine::WeakRef<Qorv_main> self(this);
    TvFramework::Main::SetGameCallback([self](const std::string& jsonStr) {
        if (Qorv_main* harness = self.Get()) {
            harness->OnGameCallback(jsonStr);
        }
    });
    TvFramework::Main::LoadGame(nullptr);
}

void Qorv_main::OnButtonClick1(int /*index*/) {
    TvFramework::Main::StartGame();
}

void Qorv_main::SendToGame() {
    TvFramework::Main::SendToGame(TestMessage());
}

std::string Qorv_main::TestMessage() {
    nlohmann::ordered_json message;
    message["cmd"] = "test";
    message["data"]["context"] = "this is a msg";
    return message.dump();
}

void Qorv_main::OnGameCallback(const std::string& jsonStr) {
    engine::Log::Info("receive : " + jsonStr);
    // The game's text is outside input to the host: anything but an object with a text "cmd"
    // is ignored.
    nlohmann::json message;
    std::string problem;
    if (!engine::ParseJson(jsonStr, message, problem)) {
        engine::Log::Warning("Qorv_main: the game's message is not JSON; ignored.");
        return;
    }
    if (!message.is_object()) {
        return;
    }
    auto cmd = message.find("cmd");
    // The type check must precede get_ref, which throws when the value is not a string.
    if (cmd != message.end() && cmd->is_string() && cmd->get_ref<const std::string&>() == "/c/exitGame") {
        engine::Log::Info("退出游戏");
    }
}

void Qorv_main::InstallMainSceneFallback() {
    engine::SceneManager::SetSceneProvider([](engine::Scene& scene) {
        if (scene.path() != TvFramework::Main::MainScenePath) {
            return false;
        }
        scene.CreateNode("Main")->AddComponent<TvFramework::Main>();
        return true;
    });
    // Follows SetSceneProvider because the pump keeps the provider as its fallback.
    engine::AssetPump::Install();
}
