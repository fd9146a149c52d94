// The scrolling of TvScrollRect, driven as a player drives it: simulated mouse input through the
// event system and the frame loop.
#include "engine/core/Time.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/ScrollTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ui_test {
namespace {

using Movement = TvScrollRect::MovementType;

// Feeds simulated presses, moves and wheel steps to a scroll view, steps the frame loop and
// compares the content's position and velocity. Simulated input takes effect in the next frame, so
// checks come after RunFrames. Position y is 0 at the top and grows to 1500 at the bottom, the
// 2000 of content less the 500 of view. Drags are measured from the point BeginDrag returns, so
// later positions are built from it.
class ScrollTest : public engine::test::EngineFixture {
  protected:
    // A vertical list: a 400 x 500 view over a 400 x 2000 content at its top.
    void SetUp() override {
        EngineFixture::SetUp();
        s = ScrollScene::Build({400, 500}, {400, 2000});
        RunFrames(1);
    }

    ScrollScene s;
};

TEST_F(ScrollTest, DragMovesTheContentWithThePointerAlongItsAxisOnly) {
    const glm::vec2 start = BeginDrag(s.At(200, 100), {0, 1});
    DragTo(start, start + glm::vec2(30, 150), 3);
    // The full 150 arrives, so the movement that started the drag is not counted. The 30 sideways
    // are dropped because the list is vertical.
    EXPECT_FLOAT_EQ(s.position().y, 150.0f);
    EXPECT_FLOAT_EQ(s.position().x, 0.0f);
    Release(start + glm::vec2(30, 150));
}

TEST_F(ScrollTest, DraggingWithAnotherButtonDoesNothing) {
    for (int button : {1, 2}) {
        const glm::vec2 start = BeginDrag(s.At(200, 100), {0, 1}, button);
        for (int i = 1; i <= 3; ++i) {
            engine::Input::SimulateMouseMove(start + glm::vec2(0, 50.0f * static_cast<float>(i)));
            RunFrames(1);
        }
        Release(start + glm::vec2(0, 150), button);
        // Ten frames after the release give any leftover inertia time to show.
        RunFrames(10);
        EXPECT_EQ(s.position(), glm::vec2(0.0f)) << "button " << button;
        EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
    }
}

TEST_F(ScrollTest, AFlingCoastsWithInertiaAndDecelerates) {
    Fling(s.At(200, 100), {0, 200}, 4);
    const float released = s.position().y;
    const float speed = s.scroll->velocity().y;
    EXPECT_GT(speed, 1000.0f);
    RunFrames(30);
    // Even from the minimum of 1000 per second, half a second of this decay covers about 316
    // units, so 100 is a cautious bound.
    EXPECT_GT(s.position().y, released + 100.0f);
    // After half a second of coasting the velocity is down by 0.135^0.5, whatever the frame rate.
    EXPECT_NEAR(s.scroll->velocity().y, speed * std::pow(0.135f, 0.5f), speed * 0.01f);
}

TEST_F(ScrollTest, WithoutInertiaTheContentStopsDeadOnRelease) {
    s.scroll->SetInertia(false);
    Fling(s.At(200, 100), {0, 200}, 4);
    const glm::vec2 released = s.position();
    RunFrames(20);
    EXPECT_EQ(s.position(), released);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
}

TEST_F(ScrollTest, AClampedFlingStopsExactlyAtTheEdge) {
    s.scroll->SetMovementType(Movement::Clamped);
    Fling(s.At(200, 100), {0, 400}, 3);
    // The maximum over all frames is kept, since an overshoot that was corrected later would not
    // show in the final position.
    float highest = 0.0f;
    for (int frame = 0; frame < 240; ++frame) {
        RunFrames(1);
        highest = std::max(highest, s.position().y);
    }
    EXPECT_EQ(highest, 1500.0f);  // content 2000, view 500
    EXPECT_EQ(s.position().y, 1500.0f);
}

TEST_F(ScrollTest, VelocityBelowOneUnitPerSecondIsZeroedWhileCoasting) {
    // Far from both edges, so only the decay acts on the velocity.
    s.scroll->SetContentAnchoredPosition({0, 700});
    RunFrames(1);
    s.scroll->SetVelocity({0, 1.5f});
    int frames = 0;
    // After twelve frames the speed is 1.5 × 0.135^0.2 = 1.005, still above 1, and the thirteenth
    // brings it to about 0.97, which is zeroed. The limit of 100 ends the loop if that never
    // happens.
    while (s.scroll->velocity().y != 0.0f && frames < 100) {
        RunFrames(1);
        ++frames;
    }
    // 1.5 × 0.135^t falls under 1 after t = 0.2 s: twelve frames at 60 per second.
    EXPECT_EQ(frames, 13);
    const glm::vec2 rest = s.position();
    RunFrames(5);
    EXPECT_EQ(s.position(), rest);
}

TEST_F(ScrollTest, ScrollingRunsOnUnscaledTime) {
    // Each run resets position and velocity, so the three results differ only if the time scale
    // has an influence.
    auto coast = [this](float timeScale) {
        engine::Time::SetTimeScale(timeScale);
        s.scroll->SetContentAnchoredPosition({0, 700});
        s.scroll->SetVelocity({0, 600});
        RunFrames(20);
        return s.position().y;
    };
    const float normal = coast(1.0f);
    // A third of a second from 600 per second covers roughly 145 units, so the list ends near 845.
    EXPECT_GT(normal, 800.0f);
    EXPECT_FLOAT_EQ(coast(0.0f), normal);
    EXPECT_FLOAT_EQ(coast(0.25f), normal);
    // The time scale is global and would carry over into later tests.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(ScrollTest, WheelOnAVerticalListScrollsVerticallyAndNeverCoasts) {
    s.scroll->SetContentAnchoredPosition({0, 700});
    s.scroll->SetScrollSensitivity(2.0f);
    // The wheel goes to whatever is under the pointer, so the pointer must be over the view, with
    // a frame run, before scrolling.
    engine::Input::SimulateMouseMove(s.At(200, 200));
    RunFrames(1);
    // Mostly horizontal: the larger component moves the list along y.
    engine::Input::SimulateScroll({30, -5});
    RunFrames(1);
    // 30 times the sensitivity of 2 gives 60. The smaller -5 is ignored, not added.
    EXPECT_FLOAT_EQ(s.position().y, 760.0f);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
    // Mostly vertical: wheel down (negative y) moves the content up.
    engine::Input::SimulateScroll({1, -10});
    RunFrames(1);
    EXPECT_FLOAT_EQ(s.position().y, 780.0f);
    RunFrames(10);
    EXPECT_FLOAT_EQ(s.position().y, 780.0f);
}

TEST_F(ScrollTest, AClampedWheelStopsAtTheEdge) {
    s.scroll->SetMovementType(Movement::Clamped);
    engine::Input::SimulateMouseMove(s.At(200, 200));
    RunFrames(1);
    engine::Input::SimulateScroll({0, 40});  // wheel up at the top pushes the content down
    RunFrames(1);
    EXPECT_FLOAT_EQ(s.position().y, 0.0f);
}

TEST_F(ScrollTest, AShortElasticContentFollowsWithResistanceAndSpringsBackToTheTop) {
    s.content->SetSizeDelta({0, 300});  // shorter than the 500 view
    RunFrames(1);
    const glm::vec2 start = BeginDrag(s.At(200, 300), {0, -1});
    DragTo(start, start + glm::vec2(0, -100), 2);
    // Past the edge by 100: the rubber band keeps (1 - 1 / (100 * 0.55 / 500 + 1)) * 500 of it.
    const float rubber = (1.0f - 1.0f / (100.0f * 0.55f / 500.0f + 1.0f)) * 500.0f;
    // The formula gives about 49.5, so the content follows roughly half of the 100 dragged.
    EXPECT_NEAR(s.position().y, -rubber, 1e-3f);
    Release(start + glm::vec2(0, -100));
    // The release carries it a little further down before the spring wins; it never overshoots.
    for (int frame = 0; frame < 90; ++frame) {
        RunFrames(1);
        EXPECT_LE(s.position().y, 0.0f) << "overshot the top in frame " << frame;
    }
    EXPECT_NEAR(s.position().y, 0.0f, 1e-3f);
}

TEST_F(ScrollTest, APressStopsACoastingList) {
    Fling(s.At(200, 100), {0, 200}, 4);
    RunFrames(3);
    // Without this check the test would also pass on a list that had already stopped.
    ASSERT_GT(s.scroll->velocity().y, 100.0f);
    // The press alone must stop the list; the pointer does not move, so no drag begins.
    engine::Input::SimulateMouseDown(0, s.At(200, 300));
    RunFrames(1);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
    const glm::vec2 held = s.position();
    RunFrames(5);
    EXPECT_EQ(s.position(), held);
    Release(s.At(200, 300));
}

TEST_F(ScrollTest, ValueChangedIsRaisedOnlyInFramesThatMovedAndOncePerFrame) {
    std::vector<int> frames;
    s.scroll->onValueChanged().AddListener(
        [&frames](glm::vec2) { frames.push_back(engine::Time::frameCount()); });
    RunFrames(3);
    EXPECT_TRUE(frames.empty());
    // Two moves before one frame must give one report, and the three still frames afterwards none.
    s.scroll->SetContentAnchoredPosition({0, 100});
    s.scroll->SetContentAnchoredPosition({0, 200});
    RunFrames(1);
    // Read straight after the moving frame, so it equals the count the listener stored.
    const int moved = engine::Time::frameCount();
    RunFrames(3);
    EXPECT_EQ(frames, std::vector<int>{moved});
}

TEST_F(ScrollTest, NormalizedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 1.0f);
    s.scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(s.position().y, 1500.0f);
    s.scroll->SetNormalizedPosition({0.0f, 0.5f});
    EXPECT_FLOAT_EQ(s.position().y, 750.0f);
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 0.5f);
    // Content not wider than the view: 0 or 1 by which side sticks out, never a division by zero.
    EXPECT_FLOAT_EQ(s.scroll->horizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollTest, ANormalizedAssignmentMovingAtMostOneHundredthChangesNothing) {
    s.scroll->SetVerticalNormalizedPosition(0.5f);
    s.scroll->SetVelocity({0, 300});
    const float hidden = 1500.0f;
    // This asks for a move of 0.009 units, below the threshold, so position and velocity both
    // stay. The later step of 1 / 1500 asks for one whole unit, which moves the content to 751 and
    // clears the velocity.
    s.scroll->SetVerticalNormalizedPosition(0.5f - 0.009f / hidden);
    EXPECT_FLOAT_EQ(s.position().y, 750.0f);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0, 300));
    s.scroll->SetVerticalNormalizedPosition(0.5f - 1.0f / hidden);
    EXPECT_NEAR(s.position().y, 751.0f, 1e-3f);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
}

TEST_F(ScrollTest, WithoutContentInputAndTheFrameStepDoNothing) {
    s.scroll->SetContent(nullptr);
    EXPECT_FALSE(s.scroll->IsActive());
    const glm::vec2 start = BeginDrag(s.At(200, 100), {0, 1});
    DragTo(start, start + glm::vec2(0, 100), 2);
    Release(start + glm::vec2(0, 100));
    s.scroll->SetNormalizedPosition({0.5f, 0.5f});
    // SetContent(nullptr) only unlinks the content; its node still exists and must not have moved.
    EXPECT_EQ(s.position(), glm::vec2(0.0f));
}

TEST_F(ScrollTest, LayoutAnswersAndDisableClearsMotion) {
    EXPECT_EQ(s.scroll->minWidth(), -1.0f);
    EXPECT_EQ(s.scroll->flexibleWidth(), -1.0f);
    EXPECT_EQ(s.scroll->layoutPriority(), -1);
    s.scroll->SetVelocity({0, 500});
    s.scroll->SetEnabled(false);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
    s.scroll->SetEnabled(true);
    RunFrames(1);
    // Had the old velocity of 500 survived, this one frame would have moved the content by about 8
    // units.
    EXPECT_EQ(s.position(), glm::vec2(0.0f));
}

}  // namespace
}  // namespace ui_test
