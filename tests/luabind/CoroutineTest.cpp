// The waiting functions through real frames of the engine.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "luabind/Class.h"
#include "luabind/Coroutines.h"
#include "luabind/LuaLooper.h"
#include "luabind/SteppedTask.h"
#include "tests/luabind/BindingFixture.h"

namespace binding_test {
namespace {

// Has no behaviour of its own; it gives coroutine tasks a component to run on, whose
// runningTaskCount the tests can read.
class TaskHost final : public engine::Behaviour {
    ENGINE_COMPONENT(TaskHost)
};

int FrameCount(lua_State* L) {
    lua_pushnumber(L, engine::Time::frameCount());
    return 1;
}

class Coroutines : public BindingFixture {
  protected:
    // The base SetUp must come first, since registering the coroutines needs a live interpreter.
    // mark appends its text with the current frame, so a mark of "one" during frame 1 reads
    // "one@1", which lets the tests check order and timing together.
    void SetUp() override {
        BindingFixture::SetUp();
        hostNode = engine::Node::Create("LuaManager");
        host = hostNode->AddComponent<TaskHost>();
        luabind::RegisterCoroutines(*interpreter, host);
        lua_pushcfunction(L(), FrameCount);
        lua_setglobal(L(), "frame");
        Run("marks = {}; function mark(x) marks[#marks + 1] = x .. '@' .. frame() end");
    }
    std::string Marks() { return String("table.concat(marks, ' ')"); }

    engine::Node* hostNode = nullptr;
    TaskHost* host = nullptr;
};

// The body runs inside start up to its first wait, hence the mark at frame 0. step() then resumes
// at frame 1, step(3) at 1 + 3 = 4, and yield one frame later at 5. By the sixth frame the task is
// gone from the host.
TEST_F(Coroutines, StartRunsAtOnceAndStepWaitsFrames) {
    Run(R"(coroutine.start(function(a, b)
        mark(a .. b)
        coroutine.step()
        mark("one")
        coroutine.step(3)
        mark("three")
        coroutine.yield()
        mark("yield")
    end, "x", "y"))");
    EXPECT_EQ(Marks(), "xy@0");
    for (int i = 0; i < 6; ++i) {
        Step();
    }
    EXPECT_EQ(Marks(), "xy@0 one@1 three@4 yield@5");
    EXPECT_EQ(host->runningTaskCount(), 0);
}

// 2^31 is one more than a 32-bit int can hold, and 1e300 and infinity are far beyond it; these
// must keep waiting rather than wrap round. Zero, negative, NaN and fractional counts all resume
// at frame 1. After three frames the three huge waits are still running.
TEST_F(Coroutines, StepCountsPastIntWaitAndOddCountsWaitOneFrame) {
    Run(R"(for _, n in ipairs({2^31, 1e300, 1/0}) do
        coroutine.start(function() coroutine.step(n) mark("huge") end)
    end
    for _, n in ipairs({0, -5, 0/0, 0.5}) do
        coroutine.start(function() coroutine.step(n) mark("one") end)
    end)");
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(Marks(), "one@1 one@1 one@1 one@1");
    EXPECT_EQ(host->runningTaskCount(), 3);
}

// The script resumes the coroutine itself, which cuts the two-frame wait short and finishes it at
// frame 0. The waiting task must then notice that the coroutine is dead and end without an error.
// Clearing the log limits the check to what the frames produce.
TEST_F(Coroutines, ACoroutineTheScriptResumedToItsEndIsNotResumedAgain) {
    Run(R"(local co = coroutine.start(function() coroutine.step(2) mark("end") end)
        assert(coroutine.resume(co)))");
    EXPECT_EQ(Marks(), "end@0");
    log->Clear();
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(Marks(), "end@0");
    EXPECT_FALSE(log->Contains(engine::LogLevel::Error, "Lua error"));
    EXPECT_EQ(host->runningTaskCount(), 0);
}

// With 0.1 second frames, two frames add up to 0.2, still short of 0.25, and the third reaches
// 0.3, so the mark falls on frame 3.
TEST_F(Coroutines, WaitCountsScaledSeconds) {
    Run(R"(coroutine.start(function()
        coroutine.wait(0.25)
        mark("quarter")
    end))");
    for (int i = 0; i < 5; ++i) {
        Step(0.1);
    }
    EXPECT_EQ(Marks(), "quarter@3");
}

// In frame 1 the end-of-frame wait resumes after the late update. The fixed-update wait therefore
// starts too late for that frame and ends in frame 2, ahead of that frame's late update.
TEST_F(Coroutines, FixedStepAndEndOfFrameWaits) {
    auto* looper = hostNode->AddComponent<luabind::LuaLooper>();
    looper->SetInterpreter(*interpreter);
    Run(R"(
        LateUpdateBeat:Add(function() mark("late") end)
        coroutine.start(function()
            coroutine.waitforendofframe()
            mark("end")
            coroutine.waitforfixedupdate()
            mark("fixed")
        end)
    )");
    Step(0.02);
    Step(0.02);
    EXPECT_EQ(Marks(), "late@1 end@1 fixed@2 late@2");
}

// Two forms of completion are accepted: an IsDone method and a plain isDone field. Each flag is
// set between frames and noticed in the next one, so op ends at frame 3 and plain at frame 4.
TEST_F(Coroutines, WwwWaitsForAnOperation) {
    Run(R"(
        op = { done = false, IsDone = function(self) return self.done end }
        plain = { isDone = false }
        coroutine.start(function() coroutine.www(op) mark("op") coroutine.www(plain) mark("plain") end)
    )");
    Step();
    Step();
    EXPECT_EQ(Marks(), "");
    Run("op.done = true");
    Step();
    Run("plain.isDone = true");
    Step();
    EXPECT_EQ(Marks(), "op@3 plain@4");
}

// A class whose published members hide IsDone (the resource layer's load operations).
struct Ticket {
    bool done = false;
    bool IsDone() const { return done; }
};

// The script sees ticket.IsDone as nil, so the wait depends on the class being declared Awaitable.
// C++ and Lua share one Ticket through the shared_ptr, which is how setting done here ends the
// wait.
TEST_F(Coroutines, WwwWaitsForAnAwaitableClassWithoutAVisibleIsDone) {
    luabind::Class<Ticket>(*registry, "Ticket").Awaitable();
    auto ticket = std::make_shared<Ticket>();
    luabind::Stack<std::shared_ptr<Ticket>>::Push(L(), ticket);
    lua_setglobal(L(), "ticket");
    Run(R"(
        visible = ticket.IsDone
        coroutine.start(function() coroutine.www(ticket) mark("ticket") end)
    )");
    EXPECT_TRUE(Bool("visible == nil"));
    Step();
    Step();
    EXPECT_EQ(Marks(), "");
    ticket->done = true;
    Step();
    EXPECT_EQ(Marks(), "ticket@3");
}

// The flag is held by reference across both waits, so the caller's variable must outlive the task.
engine::Task TwoFrames(bool& finished) {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    finished = true;
}

// A task a method handed to the script unstarted: waiting on it runs it, on the component that
// made it, and the wait ends with it.
TEST_F(Coroutines, WwwRunsASteppedTaskAndWaitsForIt) {
    luabind::BindSteppedTask(*registry);
    engine::Node* owner = engine::Node::Create("Owner");
    auto* maker = owner->AddComponent<TaskHost>();
    bool finished = false;
    luabind::Stack<std::shared_ptr<luabind::SteppedTask>>::Push(
        L(), luabind::MakeSteppedTask(*maker, TwoFrames(finished), "two"));
    lua_setglobal(L(), "task");
    Run(R"(
        coroutine.start(function() coroutine.www(task) mark("task") end)
    )");
    // start runs the body at once, so www has already started the task by now. It counts on maker,
    // the component it was made with, not on the coroutine's host.
    EXPECT_TRUE(Bool("task.isStarted"));
    EXPECT_EQ(maker->runningTaskCount(), 1);
    // The bound of four frames keeps the loop finite if the wait never ends; the test does not fix
    // the exact frame.
    for (int i = 0; i < 4 && Marks().empty(); ++i) {
        Step();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(Bool("task.isDone"));
}

// The second coroutine stops itself while running: it continues to its next step() and is never
// resumed from there. Four frames of 0.5 make 2 seconds, past the first one's one-second wait, so
// a stop without effect would show up as a mark.
TEST_F(Coroutines, StopEndsAWaitingCoroutine) {
    Run(R"(
        co = coroutine.start(function() coroutine.wait(1) mark("never") end)
        self_stopping = coroutine.start(function()
            coroutine.step()
            coroutine.stop(self_stopping)
            coroutine.step()
            mark("after self stop")
        end)
    )");
    EXPECT_EQ(host->runningTaskCount(), 2);
    Run("coroutine.stop(co)");
    for (int i = 0; i < 4; ++i) {
        Step(0.5);
    }
    EXPECT_EQ(Marks(), "");
    EXPECT_EQ(host->runningTaskCount(), 0);
}

// The failure happens at frame 1, and the other coroutine must still reach its mark at frame 2.
// Exactly one error is logged, carrying both the message and a traceback.
TEST_F(Coroutines, AnErrorEndsOnlyItsCoroutine) {
    Run(R"(
        coroutine.start(function() coroutine.step() error("coroutine failed") end)
        coroutine.start(function() coroutine.step() coroutine.step() mark("survivor") end)
    )");
    log->Clear();
    Step();
    Step();
    EXPECT_EQ(Marks(), "survivor@2");
    auto errors = log->Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("coroutine failed"), std::string::npos);
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos);
}

// Covers the main chunk and a coroutine made with plain coroutine.create. In both, select(2, ...)
// skips the success flag and returns the error message.
TEST_F(Coroutines, WaitsOutsideStartedCoroutinesAreErrors) {
    EXPECT_NE(String("select(2, pcall(coroutine.wait, 1))").find("only inside coroutine.start"),
              std::string::npos);
    EXPECT_NE(String("select(2, coroutine.resume(coroutine.create(function() coroutine.step() end)))")
                  .find("only inside coroutine.start"),
              std::string::npos);
}

TEST_F(Coroutines, CloseStopsTheirTasks) {
    Run("coroutine.start(function() while true do coroutine.step() end end)");
    Step();
    EXPECT_EQ(host->runningTaskCount(), 1);
    interpreter->Close();
    EXPECT_EQ(host->runningTaskCount(), 0);
    // Runs one more frame with the interpreter closed, when no task may resume into it.
    Step();
}

// The coroutine is already suspended in step() when its host goes inactive, so the next frame
// drops the task instead of resuming it.
TEST_F(Coroutines, DeactivatedHostStopsThemLikeAnyTask) {
    Run("coroutine.start(function() coroutine.step() mark('resumed') end)");
    hostNode->SetActive(false);
    Step();
    EXPECT_EQ(Marks(), "");
    EXPECT_EQ(host->runningTaskCount(), 0);
}

}  // namespace
}  // namespace binding_test
