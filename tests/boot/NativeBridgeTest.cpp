// The native bridge in the player's setting: the desktop SDK stand-in over real frames, Main's
// host entry points, and the host harness driving the embedded start end to end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "BootFixture.h"
#include "boot/BootSteps.h"
#include "boot/Main.h"
#include "boot/Qorv_main.h"
#include "engine/native/NativeClass.h"
#include "engine/scene/SceneManager.h"
#include "luabridge/TvNativeBridge.h"
#include "shell/EventDispatcher.h"
#include "tools/tvshell/DesktopSdkBridge.h"

namespace TvFramework::testing {
namespace {

class NativeBridgeTest : public BootFixture {
  protected:
    void SetUp() override {
        BootFixture::SetUp();
        TvNativeBridge::ResetForTests();
        desktop = std::make_shared<tvshell::DesktopSdkBridge>();
        sdk_.emplace(tvshell::DesktopSdkBridge::ClassName, desktop);
    }
    void TearDown() override {
        TvNativeBridge::ResetForTests();
        sdk_.reset();
        BootFixture::TearDown();
    }

    std::shared_ptr<tvshell::DesktopSdkBridge> desktop;
    std::vector<std::string> answers;

  private:
    // Optional, so that the registration can begin after the base SetUp has reset the engine and
    // end before the base TearDown resets it again.
    std::optional<engine::ScopedNativeClass> sdk_;
};

TEST_F(NativeBridgeTest, DesktopStandInEchoesEachRequestOnALaterFrame) {
    engine::Node::Create("Bridge")->AddComponent<TvNativeBridge>();
    TvNativeBridge::Init([this](const std::string& data) { answers.push_back(data); });
    // The node was created as "Bridge", but answers are addressed to "NativeBridge", whatever name
    // the node was given.
    EXPECT_EQ(desktop->receiverNode(), "NativeBridge");
    EXPECT_EQ(desktop->receiverMessage(), "OnResult");

    TvNativeBridge::SendToSdk("{\"cmd\":\"login\"}");
    TvNativeBridge::SendToSdk("");
    // An answer is never delivered inside the call that asks for it; both wait for the next frame
    // and arrive in the order of the requests.
    EXPECT_TRUE(answers.empty());
    Frames(1);
    ASSERT_EQ(answers.size(), 2u);
    const auto first = nlohmann::json::parse(answers[0]);
    EXPECT_EQ(first["cmd"], "echo");
    // The request comes back as one string, not as parsed JSON, which is why text that is not JSON
    // can be echoed too.
    EXPECT_EQ(first["data"]["request"], "{\"cmd\":\"login\"}");
    EXPECT_EQ(answers[1], tvshell::DesktopSdkBridge::EchoOf(""));

    // Requests made from inside a frame are answered in the next one.
    answers.clear();
    auto hook =
        engine::ScopedFrameHook(engine::FramePoint::Animation, [] { TvNativeBridge::SendToSdk("in-frame"); });
    Frames(1);
    EXPECT_TRUE(answers.empty());
    // Assigning an empty hook stops the sending, so exactly one request is waiting for the next
    // frame.
    hook = engine::ScopedFrameHook();
    Frames(1);
    EXPECT_EQ(answers, std::vector<std::string>{tvshell::DesktopSdkBridge::EchoOf("in-frame")});
}

TEST_F(NativeBridgeTest, DesktopStandInCopesWithAnyRequestText) {
    // Not JSON, not UTF-8: still one well-formed answer, no exception.
    const std::string answer = tvshell::DesktopSdkBridge::EchoOf(std::string("bad \xff\xfe bytes"));
    // With exceptions switched off, parse reports malformed text as a discarded value, so this
    // fails on a bad answer instead of throwing.
    EXPECT_FALSE(nlohmann::json::parse(answer, nullptr, false).is_discarded());

    // Before setReceiver there is nobody to answer.
    std::string result;
    const std::string request[] = {"x"};
    // The result says only whether the method is known: true here although the request is dropped
    // with a warning, false for the unknown name below.
    EXPECT_TRUE(desktop->CallStatic("receiveFromEngine", request, result));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "before setReceiver"));
    EXPECT_FALSE(desktop->CallStatic("unknownMethod", request, result));
}

TEST_F(NativeBridgeTest, MainsHostEntryPointsReachTheBridgeAndHaveNoEffect) {
    BootSteps& steps = BootSteps::Current();
    InstallNativeBootSteps(steps);
    ASSERT_TRUE(steps.setGameCallback && steps.sendToGame);

    bool called = false;
    Main::SetGameCallback([&](const std::string&) { called = true; });
    Main::SendToGame("{}");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Please Load Game."));
    // Set by hand to get past the check for a loaded game without running a boot.
    Main::m_Loaded = true;
    // The warning from the first attempt must go, because the next check expects no entry at all.
    log->Clear();
    Main::SendToGame("{\"cmd\":\"test\",\"data\":{}}");
    EXPECT_TRUE(log->Entries().empty());
    EXPECT_FALSE(called);
}

TEST_F(NativeBridgeTest, HostHarnessLoadsTheMainSceneAndBootsTheGame) {
    WritePackage(3);
    // Installed before the first frame, in which the harness may already ask for the main scene.
    Qorv_main::InstallMainSceneFallback();
    auto* harness = engine::Node::Create("Host")->AddComponent<Qorv_main>();
    Frames(8);
    EXPECT_TRUE(Main::m_Loaded);
    EXPECT_FALSE(Main::OnGameLoaded) << "the harness gives no loaded-callback";
    engine::Scene* scene = engine::SceneManager::GetSceneByName(Main::MainScenePath);
    ASSERT_NE(scene, nullptr);
    engine::Node* startup = engine::Node::Find("Main");
    ASSERT_NE(startup, nullptr);
    EXPECT_NE(startup->GetComponent<Main>(), nullptr);
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& step) {
        return step.rfind("startLua@", 0) == 0;
    })) << ::testing::PrintToString(trace);

    harness->OnButtonClick1(0);
    EXPECT_EQ(trace.back(), "call:GameMain.StartGame");
    // A second harness cannot load the game again.
    engine::Node::Create("Host2")->AddComponent<Qorv_main>();
    Frames(1);
    // Exactly one means that the first harness loaded the game without the warning and only the
    // second was turned away.
    EXPECT_EQ(log->Count("Game Has Loaded."), 1u);
}

TEST_F(NativeBridgeTest, MainSceneFallbackKnowsOnlyTheMainScene) {
    Qorv_main::InstallMainSceneFallback();
    engine::SceneManager::LoadScene("Game/Scenes/other", engine::LoadSceneMode::Additive);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Game/Scenes/other"), nullptr);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Game/Scenes/other"));
}

TEST_F(NativeBridgeTest, HostHarnessSendsTheTestMessage) {
    std::vector<std::string> sent;
    BootSteps::Current().sendToGame = [&](const std::string& json) { sent.push_back(json); };
    Main::m_Loaded = true;
    // Created without a node and never stepped, so nothing but the call below can send a message.
    Qorv_main harness;
    harness.SendToGame();
    ASSERT_EQ(sent.size(), 1u);
    // Compared as parsed values, so key order and spacing in the sent text do not matter.
    EXPECT_EQ(nlohmann::json::parse(sent[0]),
              nlohmann::json::parse(R"({"cmd":"test","data":{"context":"this is a msg"}})"));
}

TEST_F(NativeBridgeTest, HostHarnessLeavesOnlyOnExitGame) {
    struct Case {
        const char* message;
        bool leaves;
    };
    // Only an object whose cmd is exactly the exit string leaves, with or without data. A number
    // as cmd, an array, a bare string, broken JSON and empty text must be logged and otherwise
    // ignored, without an exception.
    const Case cases[] = {
        {R"({"cmd":"/c/exitGame","data":{}})", true},
        {R"({"cmd":"/c/exitGame"})", true},
        {R"({"cmd":"/c/other","data":{}})", false},
        {R"({"cmd":42})", false},
        {R"(["/c/exitGame"])", false},
        {R"("/c/exitGame")", false},
        {"not json {", false},
        {"", false},
    };
    Qorv_main harness;
    for (const Case& c : cases) {
        // The exit line from the first cases would otherwise still be found in the later ones.
        log->Clear();
        harness.OnGameCallback(c.message);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Info, std::string("receive : ") + c.message))
            << c.message;
        EXPECT_EQ(log->Contains("退出游戏"), c.leaves) << c.message;
    }
}

}  // namespace
}  // namespace TvFramework::testing
