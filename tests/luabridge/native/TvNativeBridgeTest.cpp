/*
 * Exercises the static bridge between the engine and a native SDK without any Lua. Requests go
 * from SendToSdk to a fake native class that writes down its calls, and answers are fed straight
 * into OnResult and gathered in a list by the callback. Init ties the two directions together: it
 * opens the handle, registers the receiver, stores the callback and listens for the reboot event.
 * Handle, callback and event registration are static, so every test starts and ends with a reset.
 */
#include "luabridge/TvNativeBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/native/NativeClass.h"
#include "engine/native/NativeMessages.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "shell/EventDispatcher.h"
#include "shell/GameEvent.h"

namespace {

// A native SDK class that records the calls it gets and answers nothing by itself.
class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::Reset();
        // The dispatcher is cleared before the bridge is reset, so no reboot listener from an
        // earlier test is left to be counted.
        TvFramework::EventDispatcher::ClearForTests();
        TvNativeBridge::ResetForTests();
        auto table = std::make_shared<engine::NativeMethodTable>();
        table
            ->Add("setReceiver",
                  [this](std::span<const std::string> args) { return Record("setReceiver", args); })
            .Add("receiveFromEngine",
                 [this](std::span<const std::string> args) { return Record("receiveFromEngine", args); });
        // The class must be registered before Init is called, because Init looks it up by name;
        // one test removes it again to see Init without it.
        sdk.emplace(TvNativeBridge::NativeClassName, table);
    }
    void TearDown() override {
        // The callbacks and the native methods capture this, so the bridge must forget them before
        // the fixture is destroyed.
        TvNativeBridge::ResetForTests();
        sdk.reset();
        TvFramework::EventDispatcher::ClearForTests();
        engine::Runtime::Reset();
    }

    // Writes a call as one comparable line: the arguments NativeBridge and OnResult become
    // "setReceiver(NativeBridge,OnResult)". A single empty argument gives "receiveFromEngine()".
    std::string Record(const std::string& method, std::span<const std::string> args) {
        std::string line = method + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            line += (i ? "," : "") + args[i];
        }
        calls.push_back(line + ")");
        // The fake returns an empty string and sends no message, so an answer reaches the bridge
        // only when a test delivers it.
        return {};
    }
    // Tags each answer with the name of the callback that received it, so a test with two
    // callbacks can tell which one ran: "second" given "r" records "second:r".
    TvNativeBridge::ResultCallback Collect(const std::string& who) {
        return [this, who](const std::string& data) { answers.push_back(who + ":" + data); };
    }
    static void Frame() { engine::Runtime::Step(1.0 / 30.0); }

    std::optional<engine::ScopedNativeClass> sdk;
    std::vector<std::string> calls;
    std::vector<std::string> answers;
    engine::ScopedLogCapture log;
};

TEST_F(BridgeTest, InitRegistersTheReceiverAndRequestsGoOutUnchanged) {
    TvNativeBridge::Init(Collect("a"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "TvNativeBridge inited."));
    ASSERT_NE(TvNativeBridge::tvEngineBridge(), nullptr);
    TvNativeBridge::SendToSdk("{\"cmd\":\"login\"}");
    TvNativeBridge::SendToSdk("");  // empty requests still go out
    // The receiver is registered first and once, before any request, so the native side knows
    // where to answer by the time it gets one. The JSON text passes through without escaping or
    // trimming.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"setReceiver(NativeBridge,OnResult)",
                                        "receiveFromEngine({\"cmd\":\"login\"})", "receiveFromEngine()"}));
}

TEST_F(BridgeTest, SecondInitReplacesHandleAndCallback) {
    TvNativeBridge::Init(Collect("first"));
    TvNativeBridge::Init(Collect("second"));
    // A second Init is logged as an error yet still takes effect: the new handle registers the
    // receiver again and the new callback wins.
    EXPECT_EQ(log->Count("duplicate create tvEngineBridge."), 1u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "duplicate create tvEngineBridge."));
    // The old handle was given back; only the new one is open.
    EXPECT_EQ(engine::NativeClass::OpenHandleCount(TvNativeBridge::NativeClassName), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setReceiver(NativeBridge,OnResult)"), 2);
    engine::Node::Create("x")->AddComponent<TvNativeBridge>()->OnResult("r");
    // One entry means that the first callback was replaced, not kept beside the second.
    EXPECT_EQ(answers, std::vector<std::string>{"second:r"});
}

TEST_F(BridgeTest, SendToSdkBeforeInitWarnsAndSendsNothing) {
    TvNativeBridge::SendToSdk("lost");
    EXPECT_TRUE(calls.empty());
    const auto warnings = log->Messages(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // warning begins with the bridge's prefix.
    EXPECT_EQ(warnings[0].rfind("TvNativeBridge: ", 0), 0u) << warnings[0];
}

TEST_F(BridgeTest, AnswerWithoutCallbackIsDroppedWithAWarning) {
    auto* bridge = engine::Node::Create("x")->AddComponent<TvNativeBridge>();
    bridge->OnResult("before init");
    TvNativeBridge::Init(nullptr);  // a script may pass nil
    bridge->OnResult("nil callback");
    // A callback that was not set and one set to null are treated alike: each answer gives one
    // warning and is dropped.
    EXPECT_EQ(log->Count("TvNativeBridge: onResult is null"), 2u);
    EXPECT_TRUE(answers.empty());
}

TEST_F(BridgeTest, ComponentRenamesItsNodeAndTakesOnResultMessages) {
    engine::Node* node = engine::Node::Create("Whatever");
    node->AddComponent<TvNativeBridge>();
    EXPECT_EQ(node->name(), "NativeBridge");
    TvNativeBridge::Init(Collect("a"));
    // SendMessage reports whether a component took the message, so the false below shows that
    // other method names are not accepted.
    EXPECT_TRUE(node->SendMessage("OnResult", "hello"));
    EXPECT_FALSE(node->SendMessage("OnOther", "ignored"));
    EXPECT_EQ(answers, std::vector<std::string>{"a:hello"});
}

TEST_F(BridgeTest, WithoutTheNativeClassInitKeepsTheCallbackButSendsNothing) {
    // Unregistering the class stands for a platform that has no native side.
    sdk.reset();
    TvNativeBridge::Init(Collect("a"));
    EXPECT_EQ(TvNativeBridge::tvEngineBridge(), nullptr);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "is not available on this platform"));
    TvNativeBridge::SendToSdk("x");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "TvNativeBridge: the bridge is not initialised"));
    // The callback is stored even though no handle could be opened, so HasCallback alone does not
    // say that requests can be sent.
    EXPECT_TRUE(TvNativeBridge::HasCallback());
}

TEST_F(BridgeTest, RebootDropsTheCallbackUntilTheNextInit) {
    TvNativeBridge::Init(Collect("old"));
    auto* bridge = engine::Node::Create("x")->AddComponent<TvNativeBridge>();
    TvFramework::EventDispatcher::DispatchEvent(TvFramework::GameEvent::REBOOT_GAME);
    // The reboot listener clears the callback at once, during the dispatch, so answers that arrive
    // before the next Init have nothing to call.
    EXPECT_FALSE(TvNativeBridge::HasCallback());
    // The handle survives the reboot: the new interpreter's Init reports it as a duplicate.
    EXPECT_NE(TvNativeBridge::tvEngineBridge(), nullptr);
    bridge->OnResult("in between");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "TvNativeBridge: onResult is null"));
    TvNativeBridge::Init(Collect("new"));
    EXPECT_EQ(log->Count("duplicate create tvEngineBridge."), 1u);
    bridge->OnResult("after");
    EXPECT_EQ(answers, std::vector<std::string>{"new:after"});
    // Init replaced its reboot registration instead of adding one.
    TvFramework::EventDispatcher::DispatchEvent(TvFramework::GameEvent::REBOOT_GAME);
    // Init has run twice by now; a second registration left behind would make this 2.
    EXPECT_EQ(TvFramework::EventDispatcher::LinkedCount(TvFramework::GameEvent::REBOOT_GAME), 1);
}

TEST_F(BridgeTest, CallbackMayReinitWhileItRuns) {
    TvNativeBridge::Init([this](const std::string& data) {
        answers.push_back("first:" + data);
        // This replaces the stored callback while that same callback is running, so OnResult has
        // to keep the running one alive until it returns.
        TvNativeBridge::Init(Collect("second"));
    });
    auto* bridge = engine::Node::Create("x")->AddComponent<TvNativeBridge>();
    bridge->OnResult("1");
    bridge->OnResult("2");
    // The answer being handled stays with the first callback, and the new one takes over from the
    // next answer on.
    EXPECT_EQ(answers, (std::vector<std::string>{"first:1", "second:2"}));
}

TEST_F(BridgeTest, HostEntryPointsHaveNoEffect) {
    bool called = false;
    TvNativeBridge::SetGameCallback([&](const std::string&) { called = true; });
    // Neither the callback registered above nor the native class sees this message, and
    // registering it does not count as having a result callback.
    TvNativeBridge::SendToGame("{\"cmd\":\"test\",\"data\":{}}");
    EXPECT_FALSE(called);
    EXPECT_FALSE(TvNativeBridge::HasCallback());
    EXPECT_TRUE(calls.empty());
}

}  // namespace
