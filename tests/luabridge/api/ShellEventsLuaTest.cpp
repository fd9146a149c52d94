// The shell event dispatcher driven from Lua: the lazy removal and re-entrancy rules must hold
// when handlers are Lua functions that call back into the dispatcher through the binding, and
// handlers left over from a closed interpreter must not block the ones registered after it.
#include <string>

#include "shell/EventDispatcher.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace api_test {
namespace {

using TvFramework::EventData;
using TvFramework::EventDispatcher;

class ShellEventsLuaTest : public ScriptApiFixture {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        EventDispatcher::ClearForTests();
    }
    void TearDown() override {
        EventDispatcher::ClearForTests();
        ScriptApiFixture::TearDown();
    }
};

TEST_F(ShellEventsLuaTest, ReentrantRegistrationRemovalAndNestedDispatchFromLuaHandlers) {
    Run(R"(
        trace = {}
        local function say(text) trace[#trace + 1] = text end
        local late, twice = {}, {}
        -- 20: the first handler appends one (called in this dispatch), removes a later one
        -- (skipped in this dispatch) and dispatches 21, whose failing handler ends only that one.
        EventDispatcher.RegisterCommonEvent(20, function()
            say("first")
            EventDispatcher.RegisterCommonEvent(20, function() say("appended") end)
            EventDispatcher.RemoveEvent(late)
            EventDispatcher.DispatchEvent(21, "inner")
            say("after nested")
        end)
        EventDispatcher.RegisterEvent(20, late, function() say("removed") end)
        EventDispatcher.RegisterCommonEvent(21, function(data) say(data); error("inner failure") end)
        EventDispatcher.RegisterCommonEvent(21, function() say("not reached") end)
        EventDispatcher.DispatchEvent(20)
        -- One removal per id and call: of two registrations of one owner the second stays.
        EventDispatcher.RegisterEvent(22, twice, function() say("twice 1") end)
        EventDispatcher.RegisterEvent(22, twice, function() say("twice 2") end)
        EventDispatcher.RemoveEvent(twice)
        EventDispatcher.DispatchEvent(22)
        result = table.concat(trace, ",")
    )");
    EXPECT_EQ(String("result"), "first,inner,after nested,appended,twice 2");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "inner failure"));
}

TEST_F(ShellEventsLuaTest, HandlersOfAClosedInterpreterDoNotEndTheDispatch) {
    // Registrations outlive a reboot; the new scripts' handlers come after the old ones.
    Run("EventDispatcher.RegisterCommonEvent(5, function() end)");
    interpreter->Close();
    int calls = 0;
    EventDispatcher::RegisterCommonEvent(5, [&](const EventData&) { ++calls; });
    EventDispatcher::DispatchEvent(5, std::string("x"));
    EventDispatcher::DispatchEvent(5);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace api_test
