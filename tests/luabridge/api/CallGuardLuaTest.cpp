// Calls from C++ into Lua guarded against runaway scripts: handlers that make the engine call
// them again without end, and callbacks that never return.
#include <chrono>
#include <string>

#include "luabind/CallGuard.h"
#include "luabridge/LuaBehaviour.h"
#include "shell/EventDispatcher.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace api_test {
namespace {

using luabind::CallGuard;
using TvFramework::EventDispatcher;

class CallGuardLuaTest : public ScriptApiFixture {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        EventDispatcher::ClearForTests();
        savedTimeout_ = CallGuard::ScriptTimeout();
    }
    void TearDown() override {
        CallGuard::SetScriptTimeout(savedTimeout_);
        EventDispatcher::ClearForTests();
        ScriptApiFixture::TearDown();
    }

  private:
    double savedTimeout_ = 0;
};

// A handler that re-dispatches its own event used to overflow the C stack after about 5,200
// levels (fewer under ASan); now the level past the limit is refused with a Lua error and every
// level below it returns normally.
TEST_F(CallGuardLuaTest, AHandlerThatDispatchesItselfStopsAtTheNestingLimit) {
    Run(R"(
        depth, deepest = 0, 0
        EventDispatcher.RegisterCommonEvent(30, function()
            depth = depth + 1
            if depth > deepest then deepest = depth end
            EventDispatcher.DispatchEvent(30)
            depth = depth - 1
        end)
        EventDispatcher.DispatchEvent(30)
    )");
    // The chunk itself is one level.
    EXPECT_EQ(Number("deepest"), CallGuard::DepthLimit() - 1);
    EXPECT_EQ(Number("depth"), 0);
    EXPECT_EQ(CallGuard::Depth(), 0);
    EXPECT_EQ(log->Count("nested deeper than 200 levels"), 1u);
    // The message comes with the traceback of the calls that led there.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "stack traceback:"));
}

TEST_F(CallGuardLuaTest, AddLuaScriptInsideAwakeStopsAtTheNestingLimit) {
    TvFramework::LuaBehaviour::initialize = true;
    Run(R"(
        awakened = 0
        local function script()
            return { Awake = function()
                awakened = awakened + 1
                LuaHelper.AddLuaScript(Node.New("n" .. awakened), script())
            end }
        end
        LuaHelper.AddLuaScript(Node.New("root"), script())
    )");
    TvFramework::LuaBehaviour::initialize = false;
    EXPECT_EQ(Number("awakened"), CallGuard::DepthLimit() - 1);
    EXPECT_EQ(log->Count("nested deeper than"), 1u);
}

TEST_F(CallGuardLuaTest, TheLimitIsASetting) {
    CallGuard::SetDepthLimit(20);
    Run(R"(
        deepest = 0
        local depth = 0
        EventDispatcher.RegisterCommonEvent(31, function()
            depth = depth + 1
            deepest = math.max(deepest, depth)
            EventDispatcher.DispatchEvent(31)
            depth = depth - 1
        end)
        EventDispatcher.DispatchEvent(31)
    )");
    CallGuard::SetDepthLimit(CallGuard::kDefaultDepthLimit);
    EXPECT_EQ(Number("deepest"), 19);
}

TEST_F(CallGuardLuaTest, ACallbackThatNeverReturnsIsStoppedNamingTheScriptAndLine) {
    CallGuard::SetScriptTimeout(0.2);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(interpreter->DoString("local x = 0\nwhile true do x = x + 1 end", "@Spin.lua"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                              "Spin.lua:2: script timeout: a call from the engine ran longer than 0.2 s"));
    // A pcall inside the script cannot swallow the stop, nor can a loop around it.
    log->Clear();
    EXPECT_FALSE(interpreter->DoString(R"(
        stopped = 0
        while true do
            pcall(function() while true do end end)
            stopped = stopped + 1
        end
    )",
                                       "@Stubborn.lua"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Stubborn.lua:"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "script timeout"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The next call has its own time again.
    Run("local t = 0 for i = 1, 100000 do t = t + i end result = t");
    EXPECT_EQ(Number("result"), 5000050000.0);
    CallGuard::SetScriptTimeout(0);
    Run("local t = 0 for i = 1, 3000000 do t = t + 1 end result = t");
    EXPECT_EQ(Number("result"), 3000000);
}

}  // namespace
}  // namespace api_test
