/*
 * Runs coroutine tasks on a component and checks when they resume, how they end and when their
 * frames are freed. Tests start a task through the host component, advance the engine with Step,
 * then compare log lines stamped with the frame number. A Tracker held inside a task's frame adds
 * to a counter when that frame is destroyed, so a test can see the exact moment of release.
 * StartTask runs a body up to its first real suspension before returning, so entries made at frame
 * 0 come from the start call and later ones from Step.
 */
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/task/AsyncOperation.h"
#include "engine/task/TaskScheduler.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Counts its destructions, to prove a stopped task's frame (and what it holds) is freed.
struct Tracker {
    explicit Tracker(int* counter) : destroyed(counter) {}
    // Leaves the source null so that one tracker counts once however often it is moved.
    // Tracker(&freed) passed to a coroutine is moved from the argument into the frame: two
    // destructors run, but the counter rises by one. Declaring this move also removes the copy
    // constructor, which would count twice.
    Tracker(Tracker&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
    ~Tracker() {
        if (destroyed != nullptr) {
            ++*destroyed;
        }
    }
    int* destroyed;
};

// The text and the wait are taken by value because the frame outlives the caller's temporaries.
// The log is only pointed to, so it has to outlive the task. The frame number is read after the
// wait, so it names the frame of resumption.
Task WaitThenLog(std::vector<std::string>* log, std::string what, auto wait) {
    co_await std::move(wait);
    log->push_back(what + "@" + std::to_string(Time::frameCount()));
}

// The loop has no exit, so this task ends only by being stopped or destroyed. The tracker is
// otherwise unused; as a by-value parameter it lives in the coroutine frame and dies with it.
Task Forever([[maybe_unused]] Tracker tracker, std::vector<std::string>* log = nullptr) {
    for (;;) {
        co_await NextFrame{};
        if (log != nullptr) {
            log->push_back("tick@" + std::to_string(Time::frameCount()));
        }
    }
}

class TaskTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        node = Node::Create("host");
        host = node->AddComponent<UpdateCounter>();
    }
    Node* node = nullptr;
    UpdateCounter* host = nullptr;
    std::vector<std::string> log;
};

TEST_F(TaskTest, StartRunsToTheFirstSuspensionAndNextFrameResumesAfterUpdate) {
    // State comes in as parameters because these are copied into the coroutine frame, while
    // captures would stay in the lambda object and tie the task to its lifetime.
    auto body = [](std::vector<std::string>* log, UpdateCounter* counter) -> Task {
        log->push_back("started");
        co_await NextFrame{};
        log->push_back("resumed after " + std::to_string(counter->updates) + " updates");
    };
    host->StartTask(body(&log, host));
    EXPECT_THAT(log, ElementsAre("started"));
    // The component's update runs before the NextFrame wait resumes, hence one update already
    // counted in the first frame.
    Step();
    EXPECT_THAT(log, ElementsAre("started", "resumed after 1 updates"));
    EXPECT_EQ(host->runningTaskCount(), 0);
}

TEST_F(TaskTest, TimedWaitsFollowScaledOrRealTime) {
    // With steps of 0.05 s, a wait of 0.1 s ends on frame 2. At half speed each step adds 0.025 s
    // of scaled time, so it takes 4 frames. At scale 0 scaled time stands still, while the
    // real-time wait still ends on frame 2.
    struct Case {
        const char* name;
        bool realtime;
        double seconds;
        float timeScale;
        int expectedFrame;  // 0: not within ten frames
    };
    const Case cases[] = {
        {"scaled", false, 0.1, 1.0f, 2},
        {"half speed", false, 0.1, 0.5f, 4},
        {"paused", false, 0.1, 0.0f, 0},
        {"zero waits a frame", false, 0.0, 1.0f, 1},
        {"real time ignores the scale", true, 0.1, 0.0f, 2},
    };
    for (const Case& c : cases) {
        // Each case needs the frame counter back at 0 and the default time scale, since
        // expectedFrame is an absolute frame number. It builds its own node instead of using the
        // fixture's.
        Runtime::Reset();
        Node* n = Node::Create("n");
        auto* h = n->AddComponent<UpdateCounter>();
        std::vector<std::string> out;
        Time::SetTimeScale(c.timeScale);
        if (c.realtime) {
            h->StartTask(WaitThenLog(&out, "done", WaitForSecondsRealtime(c.seconds)));
        } else {
            h->StartTask(WaitThenLog(&out, "done", WaitForSeconds(c.seconds)));
        }
        // Stops at the first entry. The bound of ten frames is what lets the paused case finish.
        for (int frame = 0; frame < 10 && out.empty(); ++frame) {
            Step(0.05);
        }
        if (c.expectedFrame == 0) {
            EXPECT_TRUE(out.empty()) << c.name;
        } else {
            EXPECT_THAT(out, ElementsAre("done@" + std::to_string(c.expectedFrame))) << c.name;
        }
    }
}

TEST_F(TaskTest, FixedStepAndEndOfFrameWaits) {
    host->StartTask(WaitThenLog(&log, "fixed", WaitForFixedUpdate{}));
    host->StartTask(WaitThenLog(&log, "end", WaitForEndOfFrame{}));
    Step(0.01);  // no fixed step in this frame
    EXPECT_THAT(log, ElementsAre("end@1"));
    // The two short frames add up to 0.02 s, enough for the first fixed step, so that wait resumes
    // on frame 2. The end-of-frame wait needs no fixed step and resumed on frame 1.
    Step(0.01);
    EXPECT_THAT(log, ElementsAre("end@1", "fixed@2"));
}

TEST_F(TaskTest, ConditionsAndOperationsAreCheckedAtOnceThenEachFrame) {
    bool flag = true;
    // A condition that already holds does not suspend the task, so the entry is there before any
    // Step, at frame 0.
    host->StartTask(WaitThenLog(&log, "until-true-at-once", WaitUntil([&] { return flag; })));
    EXPECT_THAT(log, ElementsAre("until-true-at-once@0"));
    log.clear();

    flag = false;
    auto operation = std::make_shared<AsyncOperation>();
    std::shared_ptr<AsyncOperation> none;
    host->StartTask(WaitThenLog(&log, "until", WaitUntil([&] { return flag; })));
    host->StartTask(WaitThenLog(&log, "while", WaitWhile([&] { return !flag; })));
    host->StartTask(WaitThenLog(&log, "operation", operation));
    // A null operation counts as finished, so this task runs through at once while the other three
    // suspend.
    host->StartTask(WaitThenLog(&log, "no operation", none));
    EXPECT_THAT(log, ElementsAre("no operation@0"));
    Step();
    // Changed between frames, after the check in frame 1 has failed. The three waiting tasks pass
    // on frame 2 and log in the order they were started.
    flag = true;
    operation->Complete();
    Step();
    EXPECT_THAT(log, ElementsAre("no operation@0", "until@2", "while@2", "operation@2"));
}

TEST_F(TaskTest, AwaitingAnotherTaskResumesWhenItEnds) {
    auto child = [](std::vector<std::string>* log, int frames) -> Task {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame{};
        }
        log->push_back("child done@" + std::to_string(Time::frameCount()));
    };
    // The captured child is read from the lambda object after the first suspension is possible, so
    // this object has to stay alive until the task ends; here it is a local that outlasts the
    // steps.
    auto parent = [child](std::vector<std::string>* log) -> Task {
        const bool quick = co_await child(log, 0);  // completes inside the await: no suspension
        log->push_back(std::string("quick ") + (quick ? "true" : "false") + "@" +
                       std::to_string(Time::frameCount()));
        // The child starts in frame 0 and waits two frames. It ends in frame 2, and the parent
        // resumes within that same frame, so both entries carry @2.
        const bool slow = co_await child(log, 2);
        log->push_back(std::string("slow ") + (slow ? "true" : "false") + "@" +
                       std::to_string(Time::frameCount()));
    };
    host->StartTask(parent(&log));
    StepFrames(3);
    EXPECT_THAT(log, ElementsAre("child done@0", "quick true@0", "child done@2", "slow true@2"));
    EXPECT_EQ(host->runningTaskCount(), 0);
}

TEST_F(TaskTest, StoppingAParentStopsTheChildItAwaits) {
    int freed = 0;
    auto parent = [](std::vector<std::string>* log, int* counter) -> Task {
        const bool finished = co_await Forever(Tracker(counter));
        log->push_back(std::string("child ended, finished=") + (finished ? "true" : "false"));
    };
    TaskHandle handle = host->StartTask(parent(&log, &freed), "parent");
    EXPECT_EQ(host->runningTaskCount(), 2);  // the awaited child belongs to the same component
    EXPECT_EQ(host->StopTask("no such task"), 0);
    EXPECT_TRUE(host->StopTask(handle));
    // The child's frame is freed inside StopTask, without waiting for a Step. The parent does not
    // get to run its line after the await.
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(host->runningTaskCount(), 0);
    EXPECT_FALSE(handle.IsRunning());
    Step();
    EXPECT_TRUE(log.empty());
}

TEST_F(TaskTest, AStoppedChildLetsItsParentGoOnNextFrame) {
    TaskHandle childHandle;
    // The handle is written through a pointer so that the test and the coroutine share it. The
    // child has its own start call, so stopping it by name leaves the parent running.
    auto parent = [](std::vector<std::string>* log, UpdateCounter* owner, TaskHandle* slot) -> Task {
        // Start the child on its own so the test can stop it, then wait for it through its handle.
        *slot = owner->StartTask(Forever(Tracker(nullptr)), "child");
        co_await *slot;
        log->push_back("parent went on@" + std::to_string(Time::frameCount()));
    };
    host->StartTask(parent(&log, host, &childHandle));
    Step();
    EXPECT_EQ(host->StopTask("child"), 1);
    // Stopping the child between frames does not run the parent there and then; it resumes in the
    // next step, frame 2.
    Step();
    EXPECT_THAT(log, ElementsAre("parent went on@2"));
}

TEST_F(TaskTest, StoppingByNameStopsEveryMatchAndOnlyThose) {
    int freed = 0;
    host->StartTask(Forever(Tracker(&freed)), "spin");
    host->StartTask(Forever(Tracker(&freed)), "spin");
    TaskHandle other = host->StartTask(Forever(Tracker(&freed)), "other");
    auto* stranger = Node::Create("stranger")->AddComponent<UpdateCounter>();
    // A handle works only on the component that owns the task, so this call returns false and
    // leaves the task running.
    EXPECT_FALSE(stranger->StopTask(other));  // not its task
    EXPECT_EQ(host->StopTask("spin"), 2);
    EXPECT_EQ(freed, 2);
    EXPECT_TRUE(other.IsRunning());
    host->StopAllTasks();
    EXPECT_EQ(freed, 3);
}

TEST_F(TaskTest, TasksStopWithTheirComponentOrNodeButNotWhenDisabled) {
    int freed = 0;
    host->StartTask(Forever(Tracker(&freed), &log));
    host->SetEnabled(false);
    Step();
    EXPECT_THAT(log, ElementsAre("tick@1"));  // a disabled behaviour keeps its tasks
    // Deactivating the node frees the tasks at once, unlike disabling the component, which let
    // frame 1 tick.
    node->SetActive(false);
    EXPECT_EQ(freed, 1);
    // Reactivated first because an inactive node refuses new tasks.
    node->SetActive(true);
    host->StartTask(Forever(Tracker(&freed)));
    Object::DestroyImmediate(host);
    EXPECT_EQ(freed, 2);
    Step();
    EXPECT_THAT(log, ElementsAre("tick@1"));
}

TEST_F(TaskTest, ATaskMayDestroyItsOwnNode) {
    int freed = 0;
    auto selfDestruct = [](Node* self, [[maybe_unused]] Tracker tracker,
                           std::vector<std::string>* log) -> Task {
        co_await NextFrame{};
        // The running coroutine's frame cannot be released under its own feet, so it survives this
        // call and reaches the next log line. Its tracker is counted once the body gets to the
        // next await, still within the same Step.
        Object::DestroyImmediate(self);
        log->push_back("still running after destroy");
        co_await NextFrame{};  // the frame is freed here instead of suspending
        log->push_back("never");
    };
    WeakRef<Node> ref(node);
    host->StartTask(selfDestruct(node, Tracker(&freed), &log));
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(freed, 1);
    Step();
    EXPECT_THAT(log, ElementsAre("still running after destroy"));
}

TEST_F(TaskTest, StartOnAnInactiveNodeIsRefusedAndFreesTheTask) {
    ScopedLogCapture capture;
    int freed = 0;
    node->SetActive(false);
    // Refusal destroys the frame before StartTask returns, so freed is already 1 and the handle is
    // not running. The error message carries the task name given here.
    TaskHandle handle = host->StartTask(Forever(Tracker(&freed)), "blink");
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Task 'blink' could not be started"));
}

TEST_F(TaskTest, AnExceptionEndsOnlyThatTaskAndFailsItsAwait) {
    ScopedLogCapture capture;
    auto thrower = []() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("bad step");
    };
    auto waiter = [thrower](std::vector<std::string>* log) -> Task {
        // The exception does not pass into the awaiting task. The await gives false instead, and
        // the waiter goes on in the same frame, ahead of the ticking task started after it.
        const bool ok = co_await thrower();
        log->push_back(ok ? "ok" : "failed");
    };
    host->StartTask(waiter(&log), "waiter");
    host->StartTask(Forever(Tracker(nullptr), &log));
    Step();
    EXPECT_THAT(log, ElementsAre("failed", "tick@1"));
    // The quotes are empty because the thrower is awaited directly and has no name of its own;
    // "waiter" belongs to its parent.
    EXPECT_TRUE(
        capture->Contains(LogLevel::Error, "Exception in task '' of UpdateCounter on 'host': bad step"));
    EXPECT_EQ(host->runningTaskCount(), 1);
}

TEST_F(TaskTest, ATaskStoppedWhileRunningKeepsItsNameUntilItsFrameGoes) {
    ScopedLogCapture capture;
    int freed = 0;
    auto stopsItselfThenThrows = [](UpdateCounter* self, Tracker tracker) -> Task {
        // Moving into a local leaves the parameter null, so the count is still one when both are
        // destroyed.
        Tracker held = std::move(tracker);
        co_await NextFrame{};
        // The task is executing, so its frame stays until the throw ends it. By then the message
        // has the name but no component or node, unlike the message for a task that was not
        // stopped.
        self->StopTask("self");
        throw std::runtime_error("after stop");
    };
    host->StartTask(stopsItselfThenThrows(host, Tracker(&freed)), "self");
    Step();
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Exception in task 'self': after stop"));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(host->runningTaskCount(), 0);
}

TEST_F(TaskTest, AHandleStaysStaleWhenItsSlotGoesToAnotherTask) {
    const TaskHandle ended = host->StartTask(WaitThenLog(&log, "first", NextFrame{}));
    Step();
    int freed = 0;
    const TaskHandle running = host->StartTask(Forever(Tracker(&freed)));
    ASSERT_EQ(running.slot(), ended.slot());  // the freed slot is the one handed out next
    // Both handles now share a slot number, so the slot alone cannot tell them apart. The old
    // handle must stay dead, or stopping it would kill the new task.
    EXPECT_FALSE(ended.IsRunning());
    EXPECT_FALSE(host->StopTask(ended));
    EXPECT_TRUE(running.IsRunning());
    EXPECT_EQ(freed, 0);
    EXPECT_TRUE(host->StopTask(running));
    EXPECT_EQ(freed, 1);
}

TEST_F(TaskTest, ManyTasksReuseFramesAndLeaveNothingQueued) {
    // Each round's 1000 tasks end in its single Step, so the next round can take over their frames
    // and slots. Three rounds give 3000 entries and an empty queue.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1000; ++i) {
            host->StartTask(WaitThenLog(&log, "x", NextFrame{}));
        }
        Step();
    }
    EXPECT_EQ(log.size(), 3000u);
    EXPECT_EQ(detail::TaskScheduler::Instance().QueuedCount(), 0u);
}

}  // namespace
}  // namespace engine::test
