// The tween director's two channels and the tween starter, through the real frame loop.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/TweenTestSupport.h"
#include "ui/TvGameAnimator.h"
#include "ui/TvTweenDirector.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"

namespace ui_test {
namespace {

using engine::Node;

// Queues moves and turns on a director, plays them with fixed frame steps and checks the pose, the
// busy flags and the order of the callbacks. The director must be given its start by Init before
// Play has an effect. Moves and turns form two independent channels, and within a channel a step
// starts when the one before it has ended and its callback has returned. Callbacks made by Note
// append their names to one string, so "AB" means that A ended before B. The last test covers the
// component that starts a node's own tween.
class TvTweenDirectorTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        actor = Node::Create("actor");
        director = actor->AddComponent<TvTweenDirector>();
    }
    glm::vec3 Position() const { return actor->transform()->localPosition(); }
    float Yaw() const { return actor->transform()->localEulerAngles().y; }
    std::function<void()> Note(const std::string& name) {
        return [this, name] { log += name; };
    }

    Node* actor = nullptr;
    TvTweenDirector* director = nullptr;
    std::string log;
};

// Timeline in seconds: A moves x from 0 to 8 during 0 to 0.5, B turns during 0 to 1, and C waits
// until 0.75, then raises y from 0 to 4 until 1.25. At 0.25 A is half done (x = 4) and B a quarter
// done (90 / 4 = 22.5 degrees).
TEST_F(TvTweenDirectorTest, MovesAndTurnsRunSideBySideEachStepAfterTheLast) {
    director->Init({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    director->AddNextPosition({8.0f, 0.0f, 0.0f}, 0.0f, 0.5f, Note("A"));
    director->AddNextRotation({0.0f, 90.0f, 0.0f}, 0.0f, 1.0f, Note("B"));
    director->AddNextPosition({8.0f, 4.0f, 0.0f}, 0.25f, 0.5f, Note("C"), UITweener::Method::EaseIn);
    director->Play();
    EXPECT_TRUE(director->m_bMoving && director->m_bRotating) << "A and B start together";

    Step(0.25);
    EXPECT_FLOAT_EQ(Position().x, 4.0f);
    EXPECT_NEAR(Yaw(), 22.5f, 1e-3f);
    EXPECT_EQ(log, "");
    Step(0.25);  // A ends: its callback, then C from where A ended, after C's delay
    EXPECT_EQ(log, "A");
    EXPECT_EQ(Position(), glm::vec3(8.0f, 0.0f, 0.0f));
    EXPECT_EQ(director->m_tPosition->method, UITweener::Method::EaseIn);
    Step(0.25);  // C's delay
    EXPECT_EQ(Position(), glm::vec3(8.0f, 0.0f, 0.0f));
    Step(0.25);
    EXPECT_EQ(log, "AB");
    // C is halfway through its 0.5 s here. A linear move would stand at y = 2, so a smaller value
    // shows the easing at work.
    EXPECT_GT(Position().y, 0.0f);
    EXPECT_LT(Position().y, 2.0f) << "eased in";
    Step(0.25);
    EXPECT_EQ(log, "ABC");
    EXPECT_EQ(Position(), glm::vec3(8.0f, 4.0f, 0.0f));
    EXPECT_NEAR(Yaw(), 90.0f, 1e-3f);
    EXPECT_FALSE(director->m_bMoving || director->m_bRotating);
    EXPECT_TRUE(director->m_commands.empty());
}

// Clear drops the queued C but leaves the running A alone. The four frames last 1 s, enough for
// both moves, so C would show if it were still queued.
TEST_F(TvTweenDirectorTest, ClearDuringAMoveLetsItFinishWithItsCallbackAndNothingFollows) {
    director->Init();
    director->AddNextPosition({2.0f, 0.0f, 0.0f}, 0.0f, 0.5f, Note("A"));
    director->AddNextPosition({2.0f, 2.0f, 0.0f}, 0.0f, 0.5f, Note("C"));
    director->Play();
    Step(0.25);
    director->Clear();
    director->Play();  // busy: does not restart A
    StepFrames(4, 0.25);
    EXPECT_EQ(log, "A");
    EXPECT_EQ(Position(), glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(director->m_bMoving);
}

// The turn is queued before Init and still plays afterwards, so Init must keep what is already in
// the queue. The step has a null callback, which is accepted.
TEST_F(TvTweenDirectorTest, AQueueOfTurnsLeavesTheMoveChannelIdle) {
    director->AddNextRotation({0.0f, 0.0f, 30.0f}, 0.0f, 0.25f, nullptr);
    director->Play();  // before Init: nothing
    EXPECT_FALSE(director->m_bRotating);
    director->Init();
    director->Play();
    EXPECT_FALSE(director->m_bMoving);
    EXPECT_FALSE(director->m_tPosition->enabled());
    StepFrames(2, 0.25);
    EXPECT_NEAR(actor->transform()->localEulerAngles().z, 30.0f, 1e-3f);
    EXPECT_FALSE(director->m_bRotating);
}

TEST_F(TvTweenDirectorTest, AFailingCallbackStartsNoNextStepUntilTheNextPlay) {
    engine::ScopedLogCapture capture;
    director->Init();
    director->AddNextPosition({1.0f, 0.0f, 0.0f}, 0.0f, 0.25f,
                              [] { throw std::runtime_error("step broke"); });
    director->AddNextPosition({1.0f, 1.0f, 0.0f}, 0.0f, 0.25f, Note("next"));
    director->Play();
    // The first frame ends the step and its callback throws. The other two frames show that the
    // second step stays queued and the channel is idle, which lets the next Play run it.
    StepFrames(3, 0.25);
    EXPECT_TRUE(capture->Contains(engine::LogLevel::Error, "step broke"));
    EXPECT_EQ(Position(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(director->m_bMoving);
    director->Play();
    StepFrames(2, 0.25);
    EXPECT_EQ(log, "next");
}

TEST_F(TvTweenDirectorTest, ACallbackDestroyingTheDirectorEndsItsQueueThere) {
    // The director on a node of its own, moving another actor: the step's tween lives on.
    Node* stage = Node::Create("stage");
    auto* remote = stage->AddComponent<TvTweenDirector>();
    remote->m_actor = actor;
    remote->Init();
    remote->AddNextPosition({1.0f, 0.0f, 0.0f}, 0.0f, 0.25f,
                            [&] { engine::Object::DestroyImmediate(stage); });
    remote->AddNextPosition({9.0f, 0.0f, 0.0f}, 0.0f, 0.25f, Note("never"));
    remote->Play();
    // The first frame ends the move, and the callback destroys the director's node while the
    // director is still handling that step. The remaining frames would reach x = 9 if the queue
    // went on.
    StepFrames(4, 0.25);
    EXPECT_EQ(Position(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(log, "");
}

TEST_F(TvTweenDirectorTest, TheStarterPlaysTheNodesTweenOrSaysWhyNot) {
    engine::ScopedLogCapture capture;
    Node* bare = Node::Create("Banner");
    bare->AddComponent<TvGameAnimator>()->PlayTween(true);
    EXPECT_TRUE(capture->Contains(engine::LogLevel::Warning, "can't find tweener in :Banner"));

    Node* door = Node::Create("door");
    auto* slide = door->AddComponent<TweenPosition>();
    slide->to = glm::vec3(0.0f, 6.0f, 0.0f);
    slide->duration = 0.5f;
    slide->PlayForward();
    StepFrames(2, 0.25);
    // False plays the tween backwards: the door stays at y = 6 until the next frame and then
    // returns to 0, the start value that was never set here.
    door->AddComponent<TvGameAnimator>()->PlayTween(false);
    EXPECT_FLOAT_EQ(door->transform()->localPosition().y, 6.0f) << "backwards starts at the end";
    EXPECT_TRUE(slide->enabled());
    StepFrames(3, 0.25);
    EXPECT_FLOAT_EQ(door->transform()->localPosition().y, 0.0f);
}

}  // namespace
}  // namespace ui_test
