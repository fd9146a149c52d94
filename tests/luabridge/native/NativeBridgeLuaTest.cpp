// TvNativeBridge and NativeAdvHelper as the scripts see them, in the real interpreter of a
// LuaManager, so a reboot is the real interpreter restart.
#include <gtest/gtest.h>

#include <string>

#include "engine/native/NativeClass.h"
#include "engine/native/NativeMessages.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaManager.h"
#include "luabridge/NativeAdvHelper.h"
#include "luabridge/TvNativeBridge.h"
#include "shell/EventDispatcher.h"
#include "shell/GameEvent.h"
#include "tests/luabridge/manager/ManagerFixture.h"

namespace {

using TvFramework::LuaManager;

// The smallest script the manager can start with; these tests add their own code afterwards
// through Run.
constexpr const char* kGameMain = R"(
GameMain = {}
function GameMain.main() end
)";

// Running this again empties answers and registers a new callback. Each answer is appended with a
// semicolon, so "before" reads back as "before;" and a doubled or missing delivery would be
// visible.
constexpr const char* kInit = R"(
answers = ""
TvNativeBridge.Init(function(data) answers = answers .. data .. ";" end)
)";

// Joins three parties in one process: the scripts in a real interpreter, the bridge component on a
// node, and a fake native class that answers requests. The binder, the event dispatcher and the
// bridge state are static, so they are reset around each test.
class NativeBridgeLuaTest : public manager_test::ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        TvFramework::EventDispatcher::ClearForTests();
        TvNativeBridge::ResetForTests();
        previousBinder_ = LuaManager::GetClassBinder();
        // The earlier binder is captured by value and called first, so its classes stay bound and
        // the two native ones are added. It must be installed before StartManager, because
        // creating the manager builds the interpreter.
        LuaManager::SetClassBinder([previous = previousBinder_](luabind::Registry& registry) {
            if (previous) {
                previous(registry);
            }
            RegisterTvNativeBridge(registry);
            RegisterNativeAdvHelper(registry);
        });
        // The native side answers each request with "pong:<request>" as a native message.
        auto table = std::make_shared<engine::NativeMethodTable>();
        table->Add("setReceiver", [](std::span<const std::string>) { return std::string(); })
            .Add("receiveFromEngine", [](std::span<const std::string> args) {
                // The reply is sent as a native message from inside the request, so it waits for
                // the next Step instead of calling back into Lua while the script is still in
                // SendToSdk.
                engine::NativeMessages::Send(TvNativeBridge::NAME, TvNativeBridge::CALLBACK_NAME,
                                             "pong:" + args[0]);
                return std::string();
            });
        sdk_.emplace(TvNativeBridge::NativeClassName, table);
        WriteLuaBundle({{"GameMain", kGameMain}});
        StartManager();
        // Messages are addressed by node name; adding the component renames this node to
        // NativeBridge, which is what lets the replies find it.
        bridge = engine::Node::Create("Bridge")->AddComponent<TvNativeBridge>();
    }
    // Undoes the setup roughly in reverse: the bridge lets go of its state before the native class
    // is unregistered, and the base fixture, which tears down the engine, comes last.
    void TearDown() override {
        TvNativeBridge::ResetForTests();
        sdk_.reset();
        LuaManager::SetClassBinder(previousBinder_);
        TvFramework::EventDispatcher::ClearForTests();
        ManagerFixture::TearDown();
    }

    // An answer of the native side, as the engine delivers it.
    void Answer(const std::string& text) {
        engine::NativeMessages::Send(TvNativeBridge::NAME, TvNativeBridge::CALLBACK_NAME, text);
        // Messages are delivered during a frame, so without this step the caller would check
        // before the answer arrived.
        Step();
    }

    TvNativeBridge* bridge = nullptr;

  private:
    LuaManager::ClassBinder previousBinder_;
    // Being optional, the registration can begin in SetUp and end at a chosen point in TearDown
    // instead of lasting as long as the fixture.
    std::optional<engine::ScopedNativeClass> sdk_;
};

TEST_F(NativeBridgeLuaTest, RequestAndAnswerMakeTheRoundTripOverFrames) {
    EXPECT_EQ(Eval("TvNativeBridge.NAME"), "NativeBridge");
    EXPECT_EQ(bridge->node()->name(), "NativeBridge");
    Run(kInit);
    Run("TvNativeBridge.SendToSdk('ping')");
    EXPECT_EQ(Eval("answers"), "") << "answers come on a later frame";
    Step();
    EXPECT_EQ(Eval("answers"), "pong:ping;");
    EXPECT_TRUE(log->Contains("TvNativeBridge inited."));
}

TEST_F(NativeBridgeLuaTest, NameIsReadOnlyAndMisuseRaisesInTheScript) {
    // pcall returns false when the assignment raises, and Eval shows only that first result;
    // "true" would mean that the write went through.
    EXPECT_NE(Eval("pcall(function() TvNativeBridge.NAME = 'x' end)"), "true");
    EXPECT_EQ(Eval("TvNativeBridge.NAME"), "NativeBridge");
    EXPECT_EQ(Eval("NativeAdvHelper.New() ~= nil"), "true");
    // A null texture has to reach the script as nil, so that a plain nil test works there.
    EXPECT_EQ(Eval("NativeAdvHelper.GetTextureFromLocal('http://a.com/never.png')"), "nil");
}

TEST_F(NativeBridgeLuaTest, NilCallbackAndEarlyRequestsOnlyWarn) {
    Run("TvNativeBridge.SendToSdk('early')");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "TvNativeBridge: the bridge is not initialised"));
    Run("TvNativeBridge.Init(nil)");
    // A nil callback is accepted by Init; the warning comes only when an answer arrives and there
    // is nothing to call.
    Answer("x");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "TvNativeBridge: onResult is null"));
}

TEST_F(NativeBridgeLuaTest, AfterARebootTheOldCallbackIsNotCalledUntilANewInit) {
    Run(kInit);
    Answer("before");
    EXPECT_EQ(Eval("answers"), "before;");

    // The boot's order: the event first, the interpreter restart frames later.
    TvFramework::EventDispatcher::DispatchEvent(TvFramework::GameEvent::REBOOT_GAME);
    // Between the event and the restart the old interpreter is still open, so answers keeps its
    // old value and can show that the callback was not run.
    Answer("during");
    EXPECT_EQ(Eval("answers"), "before;") << "the old interpreter still runs but its callback is dropped";
    manager->Restart();
    log->Clear();
    Answer("after-restart");
    EXPECT_EQ(log->Count("TvNativeBridge: onResult is null"), 1u);
    // The restarted interpreter has not run kInit yet, so the global does not exist there and
    // reads as nil, not as an empty string.
    EXPECT_EQ(Eval("answers"), "nil");

    Run(kInit);
    // The native handle outlives the reboot, so the first Init of the new interpreter is reported
    // as a duplicate. The log was cleared after the restart, which makes the count exact.
    EXPECT_EQ(log->Count("duplicate create tvEngineBridge."), 1u);
    Answer("new");
    EXPECT_EQ(Eval("answers"), "new;");
}

TEST_F(NativeBridgeLuaTest, ACallbackOfAClosedInterpreterDoesNothing) {
    // A restart without the reboot event (the shell's own reboot always raises it): the kept
    // delegate outlives its interpreter and must not reach into it.
    Run(kInit);
    // Without the event nothing tells the bridge to drop its callback, so it still holds one made
    // by the closed interpreter when the answer arrives.
    manager->Restart();
    Answer("orphan");
    // Nil shows that the old callback did not write into the new interpreter either.
    EXPECT_EQ(Eval("answers"), "nil");
    EXPECT_FALSE(log->Contains(engine::LogLevel::Error, "orphan"));
}

}  // namespace
