/*
 * Tests a queue that carries string messages from any thread to a named node's components. Send
 * only queues; the next Runtime::Step delivers on the stepping thread, in order and before that
 * frame's updates. Whatever is sent during a step waits for the following one, and a message that
 * finds no taker is dropped with a warning. The receiver writes deliveries and updates into one
 * shared trace, so comparing the trace checks both content and order.
 */
#include "engine/native/NativeMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Records the messages it handles and its Update, so delivery shows its place in the frame.
class Receiver : public Behaviour {
    ENGINE_COMPONENT(Receiver)

    explicit Receiver(std::vector<std::string>* trace) : trace_(trace) {}

    // Both hooks run after their trace entry is written, so code in them sees the current event as
    // the last entry.
    std::function<void(const std::string&)> onMessage;
    std::function<void()> onUpdate;
    std::thread::id deliveredOn;

    bool ReceiveMessage(std::string_view method, std::string_view argument) override {
        // Returning false says that this component does not handle the method. If no component of
        // the node does, the message is dropped with a warning.
        if (method != "OnAnswer") {
            return false;
        }
        // Kept so a test can compare it with its own thread, since Send may be called from another
        // one.
        deliveredOn = std::this_thread::get_id();
        trace_->push_back("msg:" + std::string(argument));
        if (onMessage) {
            onMessage(std::string(argument));
        }
        return true;
    }
    void Update() override {
        trace_->push_back("Update");
        if (onUpdate) {
            onUpdate();
        }
    }

  private:
    std::vector<std::string>* trace_;
};

class NativeMessagesTest : public ::testing::Test {
  protected:
    // The order matters: Reset clears what an earlier test left, and the receiver is made after
    // it. One frame then runs and its trace is thrown away, so each test starts with a receiver
    // that has already been updated and an empty trace.
    void SetUp() override {
        Runtime::Reset();
        NativeMessages::Install();
        receiver = Node::Create("Bridge")->AddComponent<Receiver>(&trace);
        Frame();
        trace.clear();
    }
    // Runs before the fixture's members are destroyed, so no receiver is left holding a pointer to
    // a dead trace.
    void TearDown() override { Runtime::Reset(); }

    void Frame() { Runtime::Step(1.0 / 30.0); }

    std::vector<std::string> trace;
    // Not owned: the node's component belongs to the runtime, and the pointer is stale after
    // Runtime::Reset.
    Receiver* receiver = nullptr;
    ScopedLogCapture log;
};

TEST_F(NativeMessagesTest, DeliversInOrderBeforeTheNextFramesUpdates) {
    NativeMessages::Send("Bridge", "OnAnswer", "one");
    NativeMessages::Send("Bridge", "OnAnswer", "two");
    // Send must not call the receiver itself; both messages are still waiting.
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(NativeMessages::PendingCount(), 2u);
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"msg:one", "msg:two", "Update"}));
    EXPECT_EQ(NativeMessages::PendingCount(), 0u);
    EXPECT_EQ(receiver->deliveredOn, std::this_thread::get_id());
}

TEST_F(NativeMessagesTest, WhatAFrameSendsArrivesInTheNextFrame) {
    // Sent from inside the frame, and again from inside a delivery: each waits one frame.
    receiver->onUpdate = [this] {
        // Update has just added its own entry, so the size is 1 only in the first frame. That
        // limits the hook to a single message.
        if (trace.size() == 1) {
            NativeMessages::Send("Bridge", "OnAnswer", "from-update");
        }
    };
    receiver->onMessage = [](const std::string& text) {
        if (text == "from-update") {
            // Sent while the queue is being delivered. If delivery ran until the queue was empty,
            // the reply would arrive in the same frame, and two components answering each other
            // could keep it from ending.
            NativeMessages::Send("Bridge", "OnAnswer", "reply");
        }
    };
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"Update"}));
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"Update", "msg:from-update", "Update"}));
    Frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"Update", "msg:from-update", "Update", "msg:reply", "Update"}));
}

TEST_F(NativeMessagesTest, UndeliverableMessagesAreDroppedWithAWarning) {
    struct Case {
        const char* node;
        const char* method;
        const char* logged;
    };
    const Case cases[] = {
        {"Nobody", "OnAnswer", "no active node named 'Nobody'"},
        {"Bridge", "OnOther", "no component of node 'Bridge' handles 'OnOther'"},
    };
    for (const Case& c : cases) {
        log->Clear();
        NativeMessages::Send(c.node, c.method, "x");
        Frame();
        EXPECT_TRUE(log->Contains(LogLevel::Warning, c.logged)) << c.logged;
        // A dropped message is not kept for another try in later frames.
        EXPECT_EQ(NativeMessages::PendingCount(), 0u);
    }
    // An inactive node is not found either.
    receiver->node()->SetActive(false);
    log->Clear();
    NativeMessages::Send("Bridge", "OnAnswer", "x");
    Frame();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no active node named 'Bridge'"));
    // The frames above still ran, so Update entries are allowed. rfind with position 0 matches
    // only at the start, which makes it a prefix test.
    for (const auto& entry : trace) {
        EXPECT_EQ(entry.rfind("msg:", 0), std::string::npos) << entry;
    }
}

TEST_F(NativeMessagesTest, MessagesFromOtherThreadsArriveOnTheMainThread) {
    std::thread sender([] {
        for (int i = 0; i < 3; ++i) {
            NativeMessages::Send("Bridge", "OnAnswer", std::to_string(i));
        }
    });
    // Joining before the frame means all three messages are queued by then, so the expected order
    // does not depend on thread timing.
    sender.join();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"msg:0", "msg:1", "msg:2", "Update"}));
    EXPECT_EQ(receiver->deliveredOn, std::this_thread::get_id());
}

TEST_F(NativeMessagesTest, ResetDropsUndeliveredMessagesAndDeliveryGoesOn) {
    NativeMessages::Send("Bridge", "OnAnswer", "stale");
    // Install is not called again after this, so the deliveries below show that the hook into the
    // frame survives a reset. The old receiver does not, hence the new node and pointer.
    Runtime::Reset();
    EXPECT_EQ(NativeMessages::PendingCount(), 0u);
    trace.clear();
    receiver = Node::Create("Bridge")->AddComponent<Receiver>(&trace);
    NativeMessages::Send("Bridge", "OnAnswer", "fresh");
    Frame();
    // A single Update shows that only the new receiver is alive, and the missing "stale" that the
    // old message was not held for a new node of the same name.
    EXPECT_EQ(trace, (std::vector<std::string>{"msg:fresh", "Update"}));
}

}  // namespace
}  // namespace engine
