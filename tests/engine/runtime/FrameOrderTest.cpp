/*
 * Appends text from frame hooks, component callbacks, waiting tasks and scene-load listeners to
 * one shared log, so that a single list shows the order in which Runtime::Step reaches them. The
 * first test compares a whole frame with that list. The others check how many fixed steps given
 * deltas produce, how frame hooks are sorted, added and removed, and that a frame cannot be
 * stepped from inside another.
 */
#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// The text and the wait are taken by value because the coroutine frame must own them across the
// suspension. The log is only a pointer, so it has to outlive the task.
Task LogAfter(std::vector<std::string>* log, std::string what, auto wait) {
    co_await std::move(wait);
    log->push_back(what);
}

class FrameOrderTest : public EngineFixture {
  protected:
    // A fixture member, not a local of the test: the reset in TearDown still runs disable and
    // destroy hooks, and the spies write here through a pointer.
    std::vector<std::string> log;
};

TEST_F(FrameOrderTest, OneFrameRunsEveryPhaseInTheDocumentedOrder) {
    Spy* spy = Node::Create("s")->AddComponent<Spy>(&log, "s");
    spy->recordFixedUpdate = true;
    Node* doomed = Node::Create("doomed");
    doomed->AddComponent<Spy>(&log, "doomed");
    Step(0.01);  // everything started; no fixed step yet (0.01 < 0.02)

    const char* points[] = {"FrameStart", "PhysicsStep", "AfterFixedSteps", "BeforeUpdate",
                            "Animation",  "Render",      "Overlay",         "EndOfFrame"};
    // The names are looked up by enum value, so the array has to follow the enum's order and hold
    // at least kFramePointCount entries.
    for (int i = 0; i < kFramePointCount; ++i) {
        Runtime::AddFrameHook(static_cast<FramePoint>(i),
                              [this, name = points[i]] { log.push_back(std::string("hook:") + name); });
    }
    bool ready = false;
    // The five tasks are started in exactly the reverse of the order in which they are expected to
    // resume, so start order cannot produce the right result by chance.
    spy->StartTask(LogAfter(&log, "task:EndOfFrame", WaitForEndOfFrame{}));
    spy->StartTask(LogAfter(&log, "task:Until", WaitUntil([&ready] { return ready; })));
    spy->StartTask(LogAfter(&log, "task:Seconds", WaitForSeconds(0.0)));
    spy->StartTask(LogAfter(&log, "task:NextFrame", NextFrame{}));
    spy->StartTask(LogAfter(&log, "task:Fixed", WaitForFixedUpdate{}));
    // Update runs before the waiting tasks are resumed, so the WaitUntil condition already holds
    // in this same frame.
    spy->onUpdate = [&ready](Spy&) { ready = true; };
    Node::Create("n")->AddComponent<Spy>(&log, "n");
    // Destruction is deferred: doomed still gets its Update and LateUpdate, and its last two hooks
    // come after the EndOfFrame hook.
    Object::Destroy(doomed);
    SceneManager::SetSceneProvider([](Scene&) { return true; });
    SceneManager::AddSceneLoadedListener(
        [this](Scene* scene, LoadSceneMode) { log.push_back("loaded:" + scene->name()); });
    SceneManager::LoadSceneAsync("extra", LoadSceneMode::Additive);
    // Drops the entries of the first frame and the Awake and OnEnable that adding n has just
    // logged.
    log.clear();

    Step(0.01);  // time 0.02: exactly one fixed step
    EXPECT_THAT(log, ElementsAre("hook:FrameStart", "s:FixedUpdate", "hook:PhysicsStep", "task:Fixed",
                                 "hook:AfterFixedSteps", "n:Start", "hook:BeforeUpdate", "s:Update",
                                 "doomed:Update", "n:Update", "task:NextFrame", "task:Seconds", "task:Until",
                                 "hook:Animation", "s:LateUpdate", "doomed:LateUpdate", "n:LateUpdate",
                                 "hook:Render", "hook:Overlay", "task:EndOfFrame", "hook:EndOfFrame",
                                 "doomed:OnDisable", "doomed:OnDestroy", "loaded:extra"));
}

TEST_F(FrameOrderTest, FixedStepsAccumulateAndDeltaReadsTheFixedStepInside) {
    std::vector<float> fixedDeltas;
    Spy* spy = Node::Create("s")->AddComponent<Spy>(&log, "s");
    spy->recordFixedUpdate = true;
    spy->onFixedUpdate = [&](Spy&) {
        fixedDeltas.push_back(Time::deltaTime());
        EXPECT_TRUE(Time::inFixedTimeStep());
    };
    Step(0.0);  // start it
    struct Case {
        double delta;
        int expectedSteps;
    };
    // Accumulated: 0.05 -> 2 steps (0.04), 0.06 -> 1 more (0.06), 0.01 -> none, 0.03 -> 2 (0.10).
    for (const Case& c : {Case{0.05, 2}, Case{0.01, 1}, Case{0.01, 0}, Case{0.03, 2}}) {
        // The cases share one accumulator, so their order matters. The first leaves 0.01 over,
        // which turns the next delta of 0.01 into a full step; the third adds 0.01, too little on
        // its own, and the fourth brings that to 0.04, two steps.
        fixedDeltas.clear();
        Step(c.delta);
        EXPECT_EQ(static_cast<int>(fixedDeltas.size()), c.expectedSteps) << "delta " << c.delta;
    }
    EXPECT_NEAR(Time::fixedTimeAsDouble(), 0.10, 1e-9);
    EXPECT_FLOAT_EQ(fixedDeltas.front(), 0.02f);
    EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(FrameOrderTest, FrameHooksRunByOrderAndMayRemoveThemselves) {
    int selfRemoving = 0;
    Runtime::AddFrameHook(
        FramePoint::Render, [this] { log.push_back("late"); }, 10);
    Runtime::AddFrameHook(
        FramePoint::Render, [this] { log.push_back("early"); }, -10);
    int id = 0;
    // The hook captures id by reference because its value is known only once AddFrameHook has
    // returned.
    id = Runtime::AddFrameHook(FramePoint::Render, [&] {
        ++selfRemoving;
        Runtime::RemoveFrameHook(id);
        // A hook added while its own frame point is running waits for the next frame: the first
        // list has no "added". Its default order then places it between -10 and 10.
        Runtime::AddFrameHook(FramePoint::Render, [this] { log.push_back("added"); });
    });
    Step();
    EXPECT_THAT(log, ElementsAre("early", "late"));
    log.clear();
    Step();
    EXPECT_THAT(log, ElementsAre("early", "added", "late"));
    EXPECT_EQ(selfRemoving, 1);
    {
        ScopedFrameHook scoped(FramePoint::Overlay, [this] { log.push_back("scoped"); });
        log.clear();
        Step();
        EXPECT_THAT(log, ElementsAre("early", "added", "late", "scoped"));
    }
    log.clear();
    Step();
    EXPECT_THAT(log, ElementsAre("early", "added", "late"));
}

TEST_F(FrameOrderTest, StepInsideAFrameIsRefused) {
    int frames = 0;
    Runtime::AddFrameHook(FramePoint::BeforeUpdate, [&] {
        ++frames;
        // If this call ran a frame, the hook would be entered again and both counts below would
        // exceed 1.
        Runtime::Step(0.1);
    });
    Step();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(Time::frameCount(), 1);
}

}  // namespace
}  // namespace engine::test
