// Script messages from components that know no Lua: delivered while the interpreter runs, dropped
// (logged once per stretch) before it starts and after it closes.
#include <gtest/gtest.h>

#include "engine/core/ScriptMessages.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaManager.h"
#include "tests/luabridge/manager/ManagerFixture.h"

namespace manager_test {
namespace {

// sendMsg is the global that named messages end up in; it records each as "name|text", with a
// missing text shown as "nil". OnCue records the Lua type or value of its four arguments, which
// shows how each one crossed over.
constexpr const char* kGameMain = R"(
GameMain = {}
function GameMain.main() end
messages = {}
function sendMsg(name, text) messages[#messages + 1] = tostring(name) .. "|" .. tostring(text) end
function GameMain.OnCue(who, count, flag, nothing) cue = type(who) .. ":" .. count .. ":" .. tostring(flag) .. ":" .. tostring(nothing) end
)";

class ScriptMessagesTest : public ManagerFixture {};

TEST_F(ScriptMessagesTest, ReachTheScriptsOnlyWhileTheInterpreterRuns) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    // The manager exists but InitStart has not run, and that is still too early for messages to be
    // delivered.
    CreateManager();
    engine::ScriptMessages::Send("EARLY");
    engine::ScriptMessages::Send("EARLIER");
    // Two messages were dropped but one line is expected, so the notice marks the stretch and not
    // the message.
    EXPECT_EQ(log->Count("dropped: no Lua interpreter is running"), 1u)
        << "logged once, then dropped quietly";

    manager->InitStart();
    engine::ScriptMessages::Send("CUTSCENE_TALK", "hello");
    engine::ScriptMessages::Send("CUTSCENE_END");
    engine::Node* hero = engine::Node::Create("Hero");
    engine::ScriptMessages::Call("GameMain.OnCue", {hero, 3.0, true, std::monostate{}});
    EXPECT_EQ(Eval("table.concat(messages, ',')"), "CUTSCENE_TALK|hello,CUTSCENE_END|nil");
    // The node arrives as userdata, the double 3.0 prints as 3, the bool stays a bool and
    // std::monostate becomes nil, giving "userdata:3:true:nil".
    EXPECT_EQ(Eval("cue"), "userdata:3:true:nil")
        << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));

    manager->Close();
    // Clearing the log makes the count below cover only the stretch after closing. Send and Call
    // share that stretch, so together they log one line.
    log->Clear();
    engine::ScriptMessages::Send("LATE");
    engine::ScriptMessages::Call("GameMain.OnCue");
    EXPECT_EQ(log->Count("dropped: no Lua interpreter is running"), 1u);
    EXPECT_EQ(engine::ScriptMessages::sink(), nullptr);
}

TEST_F(ScriptMessagesTest, ARestartedInterpreterTakesTheMessages) {
    WriteLuaBundle({{"GameMain", kGameMain}});
    StartManager();
    manager->Restart();
    engine::ScriptMessages::Send("AFTER_REBOOT");
    // The messages table exists here because the restarted interpreter ran GameMain again, and its
    // single entry shows that the message went to that interpreter.
    EXPECT_EQ(Eval("table.concat(messages, ',')"), "AFTER_REBOOT|nil");
}

}  // namespace
}  // namespace manager_test
