/*
 * Exercises the static EventDispatcher along its two paths. DispatchEvent only queues, from
 * whichever thread calls it, and Update later runs the handlers on its own caller's thread;
 * DispatchEventImm runs them inside the call. Listeners, queue, caps and drop counts are shared by
 * the whole process, so the fixture resets them around each test. The handlers capture locals of
 * the test by reference, which makes that reset necessary: a registration must not be fired after
 * its test has ended.
 */
#include <gtest/gtest.h>

#include <limits>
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

// The tests also use ids just above this one, such as kEvent + 1, as separate events, so these
// need to stay free of other uses.
constexpr int kEvent = 1000;

// Has no behaviour of its own: the tests use only its address, as the identity that RegisterEvent
// ties a handler to and RemoveEvent looks up.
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
    // Joining first makes the count of 2 below certain, and means that `seen` is not touched by
    // two threads at once.
    producer.join();
    EXPECT_TRUE(seen.empty());  // nothing runs inside DispatchEvent
    EXPECT_EQ(EventDispatcher::PendingCount(), 2);
    EventDispatcher::Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EventDispatcherTest, EventQueuedDuringTheDrainWaitsForTheNextUpdate) {
    int calls = 0;
    EventDispatcher::RegisterCommonEvent(kEvent, [&](const EventData&) {
        // Only the first call queues another event. If the drain also took events queued while it
        // runs, calls would already be 2 after the first Update.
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
        // The size is 1 only on the first run of this handler, so "late" is registered once. It
        // joins the end of the list, behind "b", and the dispatch in progress still reaches it.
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
    // The removal shows in the count at once, before the event has fired again.
    EXPECT_EQ(EventDispatcher::ListenerCount(kEvent), 1);
    EventDispatcher::DispatchEventImm(kEvent);
    // Fired twice so that handling is checked both on the first pass after the removal and on a
    // later one.
    EventDispatcher::DispatchEventImm(kEvent);
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(keptCalls, 2);
}

TEST_F(EventDispatcherTest, ListenerRegisteredTwiceKeepsItsSecondRegistration) {
    Listener twice;
    std::vector<int> calls;
    EventDispatcher::RegisterEvent(kEvent, &twice, [&](const EventData&) { calls.push_back(1); });
    EventDispatcher::RegisterEvent(kEvent, &twice, [&](const EventData&) { calls.push_back(2); });
    // One call retires one of the two registrations, the older one, so handler 2 stays active. A
    // listener registered twice is therefore still attached after a single RemoveEvent, and what
    // its handler refers to must stay alive.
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
    // Registered behind the throwing handler, so it is skipped for this event. The exception stays
    // inside Update, which goes on to kEvent + 1.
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
    // The event leaves the queue although no handler takes it; otherwise unhandled ids would pile
    // up.
    EventDispatcher::Update();
    EXPECT_EQ(EventDispatcher::PendingCount(), 0);
}

TEST_F(EventDispatcherTest, ACappedIdDropsItsOldestAndKeepsTheOrderOfQueuing) {
    // Only kEvent is capped. The events of kEvent + 1 are mixed in to show that drops in one id
    // neither remove nor reorder those of another.
    EventDispatcher::SetQueueLimit(kEvent, 3);
    std::vector<std::string> seen;
    for (int id : {kEvent, kEvent + 1}) {
        // The id is captured by value because the loop variable is gone by the time the handler
        // runs.
        EventDispatcher::RegisterCommonEvent(id, [&seen, id](const EventData& data) {
            seen.push_back((id == kEvent ? "c" : "o") + std::to_string(std::any_cast<int>(data)));
        });
    }
    engine::ScopedLogCapture log;
    // c1 and c2 are the oldest of the capped id when c4 and c5 come.
    for (auto [id, value] : std::vector<std::pair<int, int>>{{kEvent, 1},
                                                             {kEvent + 1, 1},
                                                             {kEvent, 2},
                                                             {kEvent, 3},
                                                             {kEvent + 1, 2},
                                                             {kEvent, 4},
                                                             {kEvent, 5}}) {
        EventDispatcher::DispatchEvent(id, value);
    }
    // Seven were dispatched, five of them capped. Three capped ones remain beside the two
    // uncapped, so 5 wait and 2 were dropped.
    EXPECT_EQ(EventDispatcher::PendingCount(), 5);
    EXPECT_EQ(EventDispatcher::DroppedCount(), 2);
    EventDispatcher::Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"o1", "c3", "o2", "c4", "c5"}));
    // One warning for the burst: the second drop came within the second.
    EXPECT_EQ(log->Count("dropped the oldest"), 1u);
    EXPECT_EQ(EventDispatcher::QueueLimit(kEvent), 3);
    EXPECT_EQ(EventDispatcher::QueueLimit(SysEvent::SYS_UDP_RECV_DATA),
              EventDispatcher::kDefaultDatagramLimit);

    // Uncapped again: what waits keeps its place among the others.
    seen.clear();
    EventDispatcher::DispatchEvent(kEvent, 6);
    EventDispatcher::DispatchEvent(kEvent + 1, 3);
    // A limit of 0 lifts the cap while c6 is already waiting. Six capped-id events then get
    // through, twice the old limit, and o3 still comes between c6 and c7.
    EventDispatcher::SetQueueLimit(kEvent, 0);
    for (int i = 7; i < 12; ++i) {
        EventDispatcher::DispatchEvent(kEvent, i);
    }
    EventDispatcher::Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"c6", "o3", "c7", "c8", "c9", "c10", "c11"}));
}

TEST_F(EventDispatcherTest, AByteCapDropsTheOldestUntilTheNewestFits) {
    EXPECT_EQ(EventDispatcher::QueueByteLimit(SysEvent::SYS_UDP_RECV_DATA),
              EventDispatcher::kDefaultDatagramBytes);
    // The count limit of 100 is far out of reach here, so the cap of 10 bytes alone decides what
    // is dropped.
    EventDispatcher::SetQueueLimit(kEvent, 100, 10);
    std::vector<int> seen;
    EventDispatcher::RegisterCommonEvent(
        kEvent, [&seen](const EventData& data) { seen.push_back(std::any_cast<int>(data)); });
    // 4 + 4 fit; the third 4 pushes out the first; 9 pushes out both others; 30 alone is over the
    // cap, and still kept, as the newest always is.
    for (auto [value, bytes] : std::vector<std::pair<int, size_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 9}}) {
        EventDispatcher::DispatchEvent(kEvent, value, bytes);
    }
    // Event 3 makes 12 bytes, so 1 goes. Event 4 makes 4 + 4 + 9 = 17; dropping 2 leaves 13, still
    // over 10, so 3 goes as well.
    EXPECT_EQ(EventDispatcher::DroppedCount(), 3);
    EventDispatcher::Update();
    EXPECT_EQ(seen, std::vector<int>{4});
    // The drain empties the lane's count of bytes.
    seen.clear();
    EventDispatcher::DispatchEvent(kEvent, 5, 6);
    EventDispatcher::DispatchEvent(kEvent, 6, 4);
    EventDispatcher::DispatchEvent(kEvent, 7, 30);
    EventDispatcher::Update();
    EXPECT_EQ(seen, std::vector<int>{7});
    // The counter runs on across drains: the 3 from before, plus events 5 and 6, which the 30
    // bytes of event 7 push out.
    EXPECT_EQ(EventDispatcher::DroppedCount(), 5);
    // Shrinking the cap drops the oldest of what waits.
    seen.clear();
    // A byte limit of 0 means no byte cap, so all 15 bytes can wait.
    EventDispatcher::SetQueueLimit(kEvent, 100, 0);
    for (int value = 8; value < 11; ++value) {
        EventDispatcher::DispatchEvent(kEvent, value, 5);
    }
    // The new cap applies at once to what is queued: 15 bytes are over 10, so 8 goes. The
    // remaining 5 + 5 equal the cap exactly, which is allowed.
    EventDispatcher::SetQueueLimit(kEvent, 100, 10);
    EventDispatcher::Update();
    EXPECT_EQ(seen, (std::vector<int>{9, 10}));
}

// A handler that changes the cap of an id whose events are being drained: they are all still
// handled, in order, and the new cap holds from the next events on.
TEST_F(EventDispatcherTest, ACapChangedByAHandlerDuringTheDrainLosesNothing) {
    // One new limit is smaller than the number of events being handled, the other removes the cap.
    // Either could upset a drain that looks up its events by the current cap.
    for (const int newLimit : {2, 0}) {
        SCOPED_TRACE(newLimit);
        // The fixture resets once per test, not per round, so handlers and caps of the first round
        // have to be cleared here.
        EventDispatcher::Reset();
        EventDispatcher::SetQueueLimit(kEvent, 10);
        std::vector<std::string> seen;
        EventDispatcher::RegisterCommonEvent(kEvent, [&seen](const EventData& data) {
            seen.push_back("c" + std::to_string(std::any_cast<int>(data)));
        });
        // This event is queued between c1 and c2, so the cap changes while c2 and c3 are still to
        // be handled.
        EventDispatcher::RegisterCommonEvent(kEvent + 1, [&seen, newLimit](const EventData&) {
            seen.push_back("set");
            EventDispatcher::SetQueueLimit(kEvent, newLimit);
        });
        EventDispatcher::DispatchEvent(kEvent, 1);
        EventDispatcher::DispatchEvent(kEvent + 1);
        EventDispatcher::DispatchEvent(kEvent, 2);
        EventDispatcher::DispatchEvent(kEvent, 3);
        EventDispatcher::Update();
        EXPECT_EQ(seen, (std::vector<std::string>{"c1", "set", "c2", "c3"}));
        seen.clear();
        // Three more events show the new cap at work: a limit of 2 drops c4, while 0 keeps them
        // all.
        for (int value = 4; value < 7; ++value) {
            EventDispatcher::DispatchEvent(kEvent, value);
        }
        EventDispatcher::Update();
        const std::vector<std::string> expected =
            newLimit == 2 ? std::vector<std::string>{"c5", "c6"} : std::vector<std::string>{"c4", "c5", "c6"};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(EventDispatcher::QueueLimit(kEvent), newLimit);
    }
}

// A cap bounds what may wait; it reserves nothing, so even the largest one costs no memory.
TEST_F(EventDispatcherTest, AHugeCapIsABoundNotAReservation) {
    // Both limits are the largest values of their types, so storage sized from them, or a sum
    // added to them, would fail or overflow.
    EventDispatcher::SetQueueLimit(kEvent, std::numeric_limits<int>::max(),
                                   std::numeric_limits<int64_t>::max());
    std::vector<int> seen;
    EventDispatcher::RegisterCommonEvent(
        kEvent, [&seen](const EventData& data) { seen.push_back(std::any_cast<int>(data)); });
    for (int value = 0; value < 300; ++value) {
        EventDispatcher::DispatchEvent(kEvent, value, 1000);
    }
    EventDispatcher::Update();
    // A fatal check, because back() on an empty vector would be undefined.
    ASSERT_EQ(seen.size(), 300u);
    EXPECT_EQ(seen.back(), 299);
    EXPECT_EQ(EventDispatcher::DroppedCount(), 0);
}
