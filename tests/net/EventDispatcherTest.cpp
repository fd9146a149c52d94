#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/SysEvent.h"
#include "tests/net/NetTestUtil.h"

using namespace DaxFramework;

namespace {

constexpr int kEvent = 1000;

class Listener : public IEventListener {};

class EventDispatcherTest : public nettest::NetFixture {};

}  // namespace

TEST_F(EventDispatcherTest, QueuedEventFromAnotherThreadIsHandledAtTheNextUpdateOnly) {
    std::vector<std::string> seen;
    EventDispatcher::RegisterCommonEvent(
        kEvent, [&](const EventData& data) { seen.push_back(std::any_cast<std::string>(data)); });
    std::thread producer([] {
        EventDispatcher::DispatchEvent(kEvent, std::string("first"));
        EventDispatcher::DispatchEvent(kEvent, std::string("second"));
    });
    producer.join();
    EXPECT_TRUE(seen.empty());  // nothing runs inside DispatchEvent
    EXPECT_EQ(EventDispatcher::PendingCount(), 2);
    EventDispatcher::Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EventDispatcherTest, EventQueuedDuringTheDrainWaitsForTheNextUpdate) {
    int calls = 0;
    EventDispatcher::RegisterCommonEvent(kEvent, [&](const EventData&) {
        if (++calls == 1) {
            EventDispatcher::DispatchEvent(kEvent);
        }
    });
    EventDispatcher::DispatchEvent(kEvent);
    EventDispatcher::Update();
    EXPECT_EQ(calls, 1);
    EventDispatcher::Update();
    EXPECT_EQ(calls, 2);
}

TEST_F(EventDispatcherTest, HandlersRunInRegistrationOrderAndOneAddedDuringHandlingRunsForTheSameEvent) {
    std::vector<std::string> order;
    Listener a;
    EventDispatcher::RegisterEvent(kEvent, &a, [&](const EventData&) {
        order.push_back("a");
        if (order.size() == 1) {
            EventDispatcher::RegisterCommonEvent(kEvent, [&](const EventData&) { order.push_back("late"); });
        }
    });
    EventDispatcher::RegisterCommonEvent(kEvent, [&](const EventData&) { order.push_back("b"); });
    EventDispatcher::DispatchEventImm(kEvent);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "late"}));
}

TEST_F(EventDispatcherTest, RemovedListenerIsNotCalledAndItsNodeGoesWhenTheEventFires) {
    Listener gone;
    Listener kept;
    int goneCalls = 0;
    int keptCalls = 0;
    EventDispatcher::RegisterEvent(kEvent, &gone, [&](const EventData&) { ++goneCalls; });
    EventDispatcher::RegisterEvent(kEvent, &kept, [&](const EventData&) { ++keptCalls; });
    EventDispatcher::RemoveEvent(&gone);
    EXPECT_EQ(EventDispatcher::ListenerCount(kEvent), 1);
    EventDispatcher::DispatchEventImm(kEvent);
    EventDispatcher::DispatchEventImm(kEvent);
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(keptCalls, 2);
}

TEST_F(EventDispatcherTest, ListenerRegisteredTwiceKeepsItsSecondRegistration) {
    Listener twice;
    std::vector<int> calls;
    EventDispatcher::RegisterEvent(kEvent, &twice, [&](const EventData&) { calls.push_back(1); });
    EventDispatcher::RegisterEvent(kEvent, &twice, [&](const EventData&) { calls.push_back(2); });
    EventDispatcher::RemoveEvent(&twice);
    EventDispatcher::DispatchEventImm(kEvent);
    EXPECT_EQ(calls, (std::vector<int>{2}));
    EventDispatcher::RemoveCommonEvent();  // a different listener: changes nothing
    EventDispatcher::DispatchEventImm(kEvent);
    EXPECT_EQ(calls, (std::vector<int>{2, 2}));
}

TEST_F(EventDispatcherTest, FailingHandlerIsLoggedAndEndsThatEventsHandlingOnly) {
    engine::ScopedLogCapture log;
    int after = 0;
    int nextEvent = 0;
    EventDispatcher::RegisterCommonEvent(kEvent,
                                         [](const EventData&) { throw std::runtime_error("handler broke"); });
    EventDispatcher::RegisterCommonEvent(kEvent, [&](const EventData&) { ++after; });
    EventDispatcher::RegisterCommonEvent(kEvent + 1, [&](const EventData&) { ++nextEvent; });
    EventDispatcher::DispatchEvent(kEvent);
    EventDispatcher::DispatchEvent(kEvent + 1);
    EventDispatcher::Update();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "handler broke"));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(nextEvent, 1);
}

TEST_F(EventDispatcherTest, EventWithoutListenersIsDropped) {
    EventDispatcher::DispatchEvent(kEvent + 7, 42);
    EventDispatcher::Update();
    EXPECT_EQ(EventDispatcher::PendingCount(), 0);
}
