/*
 * Exercises the static event dispatcher through registration, removal and dispatch. Handlers
 * append their names to a shared list, so one comparison shows both which ran and in what order.
 * Removal only marks a node; a later dispatch of that id skips and unlinks it, and LinkedCount
 * makes the difference visible. The last tests change the lists from inside running handlers,
 * where the walk must survive nodes being added, marked or unlinked under it.
 */
#include "shell/EventDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "shell/GameEvent.h"

namespace TvFramework {
namespace {

class EventDispatcherTest : public ::testing::Test {
  protected:
    // The dispatcher's lists are static and outlive a test. Clearing on both sides keeps handlers
    // that captured this fixture from being called after it is gone.
    void SetUp() override { EventDispatcher::ClearForTests(); }
    void TearDown() override { EventDispatcher::ClearForTests(); }

    // The returned handler holds this and its own copy of the name, so it may run only while the
    // fixture lives.
    IEventHander Record(const std::string& name) {
        return [this, name](const EventData&) { calls.push_back(name); };
    }

    std::vector<std::string> calls;
    // Two distinct listeners whose addresses serve as the keys for registration and removal.
    IEventListener a, b;
};

TEST_F(EventDispatcherTest, UnknownIdDoesNothing) {
    EventDispatcher::DispatchEvent(42, std::string("x"));
    EXPECT_EQ(EventDispatcher::LinkedCount(42), 0);
}

TEST_F(EventDispatcherTest, HandlersRunInRegistrationOrderWithTheData) {
    std::string seen;
    EventDispatcher::RegisterEvent(GameEvent::LOADING_START, &a, Record("a"));
    EventDispatcher::RegisterEvent(GameEvent::LOADING_START, &b,
                                   [&](const EventData& data) { seen = EventDataToString(data); });
    // A second registration for the same listener and id is kept as a separate handler, after b's.
    // The middle handler writes to seen, so calls holds just "a" and "a2".
    EventDispatcher::RegisterEvent(GameEvent::LOADING_START, &a, Record("a2"));
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START, std::string("正在准备游戏"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a2"}));
    EXPECT_EQ(seen, "正在准备游戏");
}

TEST_F(EventDispatcherTest, FailingHandlerEndsOnlyThatDispatch) {
    engine::ScopedLogCapture log;
    EventDispatcher::RegisterEvent(7, &a, [](const EventData&) { throw std::runtime_error("boom"); });
    EventDispatcher::RegisterEvent(7, &b, Record("second"));
    EventDispatcher::DispatchEvent(7);
    // The exception is caught and logged by the dispatch, but the handlers behind the failing one
    // are not run.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "boom"));
    EventDispatcher::RemoveEvent(&a);
    EventDispatcher::DispatchEvent(7);
    // The list itself survived the failure: with a's handler marked, the next dispatch reaches
    // b's.
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST_F(EventDispatcherTest, RemoveMarksFirstMatchPerIdAndDispatchUnlinks) {
    EventDispatcher::RegisterEvent(1, &a, Record("a1"));
    EventDispatcher::RegisterEvent(1, &a, Record("a1-again"));
    EventDispatcher::RegisterEvent(2, &a, Record("a2"));
    EventDispatcher::RegisterEvent(2, &b, Record("b2"));
    // One call marks one node in each id's list: "a1" under id 1 and "a2" under id 2. "a1-again"
    // stays active because only the first match is taken.
    EventDispatcher::RemoveEvent(&a);
    EXPECT_EQ(EventDispatcher::LinkedCount(1), 2);  // lazy: nothing unlinked yet
    EventDispatcher::DispatchEvent(1);
    EventDispatcher::DispatchEvent(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1-again", "b2"}));
    EXPECT_EQ(EventDispatcher::LinkedCount(1), 1);
    EXPECT_EQ(EventDispatcher::LinkedCount(2), 1);
}

TEST_F(EventDispatcherTest, RepeatedCommonRemovalWithoutDispatchRemovesOnePerId) {
    EventDispatcher::RegisterCommonEvent(3, Record("s1"));
    EventDispatcher::RegisterCommonEvent(3, Record("s2"));
    EventDispatcher::RemoveCommonEvent();
    EventDispatcher::RemoveCommonEvent();  // the marked node is the first match again
    EventDispatcher::DispatchEvent(3);
    // Both removals hit "s1", which stays linked until a dispatch, so "s2" still runs. A dispatch
    // between the two calls would have unlinked "s1" first.
    EXPECT_EQ(calls, (std::vector<std::string>{"s2"}));
}

TEST_F(EventDispatcherTest, RegistrationOnAnEmptiedListIsCalled) {
    EventDispatcher::RegisterEvent(4, &a, Record("old"));
    EventDispatcher::RemoveEvent(&a);
    EventDispatcher::DispatchEvent(4);
    // The dispatch unlinked the sole node. Registering on this emptied list must work as on a new
    // one.
    EXPECT_EQ(EventDispatcher::LinkedCount(4), 0);
    EventDispatcher::RegisterEvent(4, &b, Record("new"));
    EventDispatcher::DispatchEvent(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

TEST_F(EventDispatcherTest, ReentrantChangesDuringDispatch) {
    // A node appended during the dispatch runs in it; a later node marked during it is
    // skipped and unlinked; a nested dispatch of another id completes first.
    EventDispatcher::RegisterEvent(5, &a, [this](const EventData&) {
        calls.push_back("first");
        EventDispatcher::RemoveEvent(&b);
        EventDispatcher::RegisterEvent(5, &a, Record("appended"));
        EventDispatcher::DispatchEvent(6);
    });
    EventDispatcher::RegisterEvent(5, &b, Record("removed"));
    EventDispatcher::RegisterEvent(6, &a, Record("nested"));
    EventDispatcher::DispatchEvent(5);
    // "nested" precedes "appended" because the dispatch of id 6 runs inside the first handler,
    // before the outer walk moves on.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested", "appended"}));
    // The first handler and the appended one remain; b's node was unlinked as the walk passed it.
    EXPECT_EQ(EventDispatcher::LinkedCount(5), 2);
}

TEST_F(EventDispatcherTest, HandlerUnlinkingItselfThroughNestedDispatchKeepsTheWalkGoing) {
    EventDispatcher::RegisterEvent(8, &a, [this](const EventData&) {
        calls.push_back("self");
        // True just for the first call, so the handler could not recurse without end if it were
        // run again.
        if (calls.size() == 1) {
            EventDispatcher::RemoveEvent(&a);
            EventDispatcher::DispatchEvent(8);  // unlinks the running node
        }
    });
    EventDispatcher::RegisterEvent(8, &b, Record("after"));
    EventDispatcher::DispatchEvent(8);
    // The nested dispatch skips the marked node and runs "after" once; the outer walk then
    // continues from the unlinked node and runs it a second time.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "after", "after"}));
    EXPECT_EQ(EventDispatcher::LinkedCount(8), 1);
}

}  // namespace
}  // namespace TvFramework
