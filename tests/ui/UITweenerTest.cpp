// The tween base through the real frame loop: its schedule (delay, styles, directions, time scale),
// the easing, the finished callbacks and the begin operation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/TweenTestSupport.h"
#include "ui/TweenAlpha.h"
#include "ui/TweenColor.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"
#include "ui/TweenScale.h"

namespace ui_test {
namespace {

using engine::Node;
using Method = UITweener::Method;
using Style = UITweener::Style;

// Checks tweens by running whole frames of fixed length or, where one value is enough, by calling
// Ease, Sample or OnUpdate directly. A tween that has only been added spends its first frame
// fixing its start, so several step counts below hold one frame more than the play needs. Most
// steps are binary fractions such as 0.125, which add up exactly and let a test land right on an
// end. Where the calls themselves matter, SpyTween records the factor, the finished flag and the
// frame.
class UITweenerTest : public engine::test::EngineFixture {};

TEST_F(UITweenerTest, EasingMethodsKeepTheirEndsAndShape) {
    struct Case {
        Method method;
        bool steeper;
        // The eased value expected at a factor of 0.5.
        float half;
    };
    // At the middle EaseIn gives 1 - 0.7071 = 0.2929, and the steeper form squares that to about
    // 0.0858. BounceIn mirrors BounceOut: 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Method::Linear, false, 0.5f},
        {Method::EaseIn, false, 1.0f - std::sqrt(0.5f)},
        {Method::EaseIn, true, (1.0f - std::sqrt(0.5f)) * (1.0f - std::sqrt(0.5f))},
        {Method::EaseOut, false, std::sqrt(0.5f)},
        {Method::EaseInOut, false, 0.5f},
        {Method::BounceOut, false, 0.765625f},
        {Method::BounceIn, false, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        EXPECT_NEAR(UITweener::Ease(c.method, c.steeper, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(UITweener::Ease(c.method, c.steeper, 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(UITweener::Ease(c.method, c.steeper, 0.5f), c.half, 1e-5f);
        EXPECT_NEAR(UITweener::Ease(c.method, c.steeper, 1.5f), 1.0f, 1e-6f) << "the factor is clamped first";
    }
}

TEST_F(UITweenerTest, OncePlaysAfterItsDelayAndFinishesWithItsCallbacksInOrder) {
    Node* node = Node::Create("mover");
    auto* tween = node->AddComponent<TweenPosition>();
    tween->to = glm::vec3(8.0f, 0.0f, 0.0f);
    tween->delay = 0.25f;
    tween->duration = 1.0f;
    std::string calls;
    tween->onFinished += [&] { calls += "a"; };
    // The second handler also checks that current() names this tween while its callbacks run; a
    // "?" in the string would show that it did not.
    tween->onFinished += [&] { calls += UITweener::current() == tween ? "b" : "?"; };

    Step(0.125);  // Start, then the first step: the play begins now, at 0.125 s
    Step(0.125);
    EXPECT_EQ(node->transform()->localPosition().x, 0.0f);
    // Time since the start is 0.125 s after the second step and 0.375 s after these two. Less the
    // 0.25 s delay that is 0.125 of the play, and 0.125 * 8 = 1.
    StepFrames(2, 0.125);  // 0.125 s past the delay
    EXPECT_FLOAT_EQ(node->transform()->localPosition().x, 1.0f);
    // Seven more steps add 0.875 s to the 0.125 s already played, which makes the full duration of
    // 1 s.
    StepFrames(7, 0.125);  // exactly at the end
    EXPECT_FLOAT_EQ(node->transform()->localPosition().x, 8.0f);
    EXPECT_EQ(calls, "ab");
    EXPECT_FALSE(tween->enabled());
    StepFrames(3, 0.125);
    EXPECT_EQ(calls, "ab") << "called once per play";
    EXPECT_EQ(UITweener::current(), nullptr);
}

TEST_F(UITweenerTest, PingPongWithDelayIgnoringTimeScaleFollowsTheUnscaledClock) {
    Node* node = Node::Create("pulse");
    auto* tween = node->AddComponent<TweenPosition>();
    tween->to = glm::vec3(10.0f, 0.0f, 0.0f);
    tween->style = Style::PingPong;
    tween->delay = 0.5f;
    tween->duration = 1.0f;
    tween->ignoreTimeScale = true;
    // A control without a delay: it would move at once if it followed the unscaled clock too.
    auto* scaled = Node::Create("scaled")->AddComponent<TweenPosition>();
    scaled->to = glm::vec3(10.0f, 0.0f, 0.0f);
    scaled->ignoreTimeScale = false;
    engine::Time::SetTimeScale(0.0f);

    Step(0.125);  // the first step fixes the start
    for (int frame = 1; frame <= 40; ++frame) {
        Step(0.125);
        // Negative or zero up to frame 4, while the 0.5 s delay lasts, so the expected factor
        // stays 0 until then.
        const double sincePlay = frame * 0.125 - 0.5;
        double expected = 0.0;
        if (sincePlay > 0.0) {
            // There and back takes 2 s. Frame 15 is 1.875 - 0.5 = 1.375 s into the play, past the
            // far end, so the factor is 2 - 1.375 = 0.625.
            const double phase = std::fmod(sincePlay, 2.0);
            expected = phase <= 1.0 ? phase : 2.0 - phase;
        }
        ASSERT_NEAR(tween->tweenFactor(), expected, 1e-5) << "frame " << frame;
        ASSERT_NEAR(node->transform()->localPosition().x, 10.0 * expected, 1e-4) << "frame " << frame;
    }
    EXPECT_TRUE(tween->enabled()) << "ping-pong never finishes";
    EXPECT_EQ(scaled->transform()->localPosition().x, 0.0f) << "scaled time stands still at time scale 0";
}

TEST_F(UITweenerTest, APingPongStepCrossingSeveralEndsFoldsBackAndTurnsOncePerEnd) {
    struct Case {
        float duration;
        // A negative value marks a case whose landing point is not checked, only that the factor
        // is within 0..1.
        float expectedFactor;  // after one 0.5 s step from 0, going forwards
        UITweener::Direction expectedDirection;
    };
    // The raw factor is 0.5 / duration. For 0.16 that is 3.125, which folds to -1.125, then 1.125,
    // then 0.875: three turns, so it ends in reverse. Landing exactly on 4 counts three turns, not
    // four, as that end is reached but not passed.
    const Case cases[] = {
        {0.4f, 0.75f, UITweener::Direction::Reverse},    // 1.25: one end
        {0.2f, 0.5f, UITweener::Direction::Forward},     // 2.5: two ends
        {0.16f, 0.875f, UITweener::Direction::Reverse},  // 3.125: three ends
        {0.125f, 0.0f, UITweener::Direction::Reverse},   // 4: lands on the start after three ends
        // A factor so far out that 2 - f rounds to -f: it must still come back into 0..1 at once.
        {1e-30f, -1.0f, UITweener::Direction::Toggle},
    };
    std::vector<SpyTween*> tweens;
    for (const Case& c : cases) {
        auto* tween = Node::Create("bounce")->AddComponent<SpyTween>();
        tween->style = Style::PingPong;
        tween->duration = c.duration;
        tweens.push_back(tween);
    }
    // A step of no length fixes the start of all the tweens together, so the next one moves them
    // by exactly 0.5 s.
    Step(0.0);  // fixes the start
    Step(0.5);
    for (size_t i = 0; i < tweens.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.duration);
        const float factor = tweens[i]->tweenFactor();
        EXPECT_GE(factor, 0.0f);
        EXPECT_LE(factor, 1.0f);
        if (c.expectedFactor >= 0.0f) {
            EXPECT_NEAR(factor, c.expectedFactor, 1e-4f);
            EXPECT_EQ(tweens[i]->direction(), c.expectedDirection);
        }
        EXPECT_TRUE(tweens[i]->enabled());
    }
}

TEST_F(UITweenerTest, LoopWrapsAndReversePlaysBackToTheStart) {
    auto* loop = Node::Create("loop")->AddComponent<SpyTween>();
    loop->style = Style::Loop;
    loop->duration = 1.0f;
    Step(0.25);
    // One full loop and a quarter: 1.25 wraps to 0.25.
    StepFrames(5, 0.25);  // 1.25 s of play
    EXPECT_NEAR(loop->tweenFactor(), 0.25f, 1e-6f);

    auto* back = Node::Create("back")->AddComponent<SpyTween>();
    back->duration = 0.5f;
    // Placed at the far end first, so that the reverse play has its whole 0.5 s to run.
    back->SetTweenFactor(1.0f);
    int finished = 0;
    back->onFinished += [&] { ++finished; };
    back->PlayReverse();
    EXPECT_EQ(back->direction(), UITweener::Direction::Reverse);
    // Two steps cover the 0.5 s with no extra frame, because starting the play already takes a
    // sample and fixes the start.
    StepFrames(2, 0.25);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(back->calls.back().factor, 0.0f);
    EXPECT_TRUE(back->calls.back().isFinished);
    back->ResetToBeginning();
    EXPECT_FLOAT_EQ(back->calls.back().factor, 1.0f) << "reversed, the beginning is the end";
}

TEST_F(UITweenerTest, TheHookRunsOncePerFrameEvenWhenPlayedDuringIt) {
    auto* tween = Node::Create("spy")->AddComponent<SpyTween>();
    // Gets the first frame over with; its calls are cleared so that only those from the reset
    // onwards are counted.
    Step(0.1);
    tween->calls.clear();
    tween->ResetToBeginning();
    tween->PlayForward();  // samples at once
    Step(0.1);
    Step(0.1);
    std::vector<int> frames;
    for (const SpyTween::Call& call : tween->calls) {
        frames.push_back(call.frame);
    }
    // Reset and play sample in the frame they run in (1); then one call per frame.
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 3}));
    // Only the two steps of 0.1 s after the play count towards the factor; the extra samples in
    // the first frame do not advance it.
    EXPECT_NEAR(tween->calls.back().factor, 0.2f, 1e-5f);
}

TEST_F(UITweenerTest, AStopHoldsTheFactorAndToggleTurnsRound) {
    auto* tween = Node::Create("spy")->AddComponent<SpyTween>();
    tween->duration = 1.0f;
    int finished = 0;
    tween->onFinished += [&] { ++finished; };
    StepFrames(3, 0.25);  // 0.5 s
    tween->Stop();
    // A full second passes while stopped, which would have finished the tween if it were still
    // running.
    StepFrames(4, 0.25);
    EXPECT_FLOAT_EQ(tween->tweenFactor(), 0.5f);
    EXPECT_EQ(finished, 0);
    tween->Toggle();
    EXPECT_EQ(tween->direction(), UITweener::Direction::Reverse);
    // Three steps cover the 0.5 s back to the start even if the first one only fixes the start
    // time.
    StepFrames(3, 0.25);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(tween->tweenFactor(), 0.0f);
}

TEST_F(UITweenerTest, AFinishedCallbackMayRestartItsTweenEvenWithNoDuration) {
    auto* tween = Node::Create("spy")->AddComponent<SpyTween>();
    tween->duration = 0.0f;
    int rounds = 0;
    tween->onFinished += [&] {
        // Restarts four times and leaves the fifth finish alone; without this bound the restarts
        // within the single step below would not end.
        if (++rounds < 5) {
            tween->ResetToBeginning();
            tween->PlayForward();
        }
    };
    Step(0.1);
    EXPECT_EQ(rounds, 5) << "each restart finishes at once and calls again, without recursing";
    EXPECT_FALSE(tween->enabled());
}

TEST_F(UITweenerTest, BeginAddsOrReusesTheTweenOfItsType) {
    Node* node = Node::Create("actor");
    node->transform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
    TweenPosition* first = TweenPosition::Begin(node, 0.5f, {5.0f, 2.0f, 3.0f});
    // The delay and the handler are set so that the next Begin has something to clear; the checks
    // below expect both gone.
    first->delay = 3.0f;
    first->onFinished += [] {};
    TweenPosition* again = TweenPosition::Begin(node, 0.0f, {7.0f, 0.0f, 0.0f});
    EXPECT_EQ(first, again);
    EXPECT_EQ(node->GetComponents<TweenPosition>().size(), 1u);
    EXPECT_EQ(again->delay, 0.0f);
    EXPECT_TRUE(again->onFinished.empty());
    EXPECT_EQ(node->transform()->localPosition(), glm::vec3(7.0f, 0.0f, 0.0f))
        << "a duration of 0 is at once";
    EXPECT_FALSE(again->enabled());

    TweenScale* scale = TweenScale::Begin(node, 1.0f, glm::vec3(2.0f));
    // One frame to fix the start, then two of 0.5 s for the duration of 1 s.
    StepFrames(3, 0.5);
    EXPECT_EQ(node->transform()->localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(scale->enabled());
}

TEST_F(UITweenerTest, APositionTweenMovesTheLocalOrTheWorldPosition) {
    Node* parent = Node::Create("parent");
    parent->transform()->SetLocalPosition({10.0f, 0.0f, 0.0f});
    Node* child = Node::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    // The parent stands at x = 10, so a world x of 20 is a local x of 10. The same target applied
    // in local space below gives 20 instead.
    TweenPosition* world = TweenPosition::Begin(child, 0.0f, {20.0f, 4.0f, 0.0f}, true);
    EXPECT_EQ(child->transform()->position(), glm::vec3(20.0f, 4.0f, 0.0f));
    EXPECT_EQ(child->transform()->localPosition(), glm::vec3(10.0f, 4.0f, 0.0f));
    world->worldSpace = false;
    world->OnUpdate(1.0f, true);
    EXPECT_EQ(child->transform()->localPosition(), glm::vec3(20.0f, 4.0f, 0.0f));

    child->AddComponent<engine::RectTransform>();  // replaces the transform the tween held
    // The tween must write to the node's new transform, not to the one it used before. Its start
    // was taken in world space at Begin, (10, 0, 0), so halfway to (20, 4, 0) is (15, 2, 0).
    world->OnUpdate(0.5f, false);
    EXPECT_EQ(child->transform()->localPosition(), glm::vec3(15.0f, 2.0f, 0.0f));
}

TEST_F(UITweenerTest, RotationTurnsInFullOrTheShortestWay) {
    Node* node = Node::Create("spinner");
    auto* full = node->AddComponent<TweenRotation>();
    full->to = glm::vec3(0.0f, 270.0f, 0.0f);
    full->OnUpdate(0.5f, false);
    EXPECT_NEAR(node->transform()->localEulerAngles().y, 135.0f, 1e-3f);
    // Interpolating the angles gave 270 / 2 = 135. As rotations, 270 is the same as -90, so
    // halfway is -45, which reads back as 315.
    full->quaternionLerp = true;
    full->OnUpdate(0.5f, false);
    EXPECT_NEAR(node->transform()->localEulerAngles().y, 315.0f, 1e-3f) << "-45: the short way to 270";
}

TEST_F(UITweenerTest, AlphaFadesACanvasGroupOrElseTheGraphic) {
    Node* panel = Node::Create("panel");
    auto* image = panel->AddComponent<engine::Image>();
    auto* fade = panel->AddComponent<TweenAlpha>();
    fade->from = 1.0f;
    fade->to = 0.0f;
    fade->OnUpdate(0.25f, false);
    EXPECT_FLOAT_EQ(image->color().a, 0.75f);

    Node* group = Node::Create("group");
    auto* canvasGroup = group->AddComponent<engine::CanvasGroup>();
    auto* inner = group->AddComponent<engine::Image>();
    auto* groupFade = group->AddComponent<TweenAlpha>();
    groupFade->from = 0.0f;
    groupFade->to = 1.0f;
    // With both a canvas group and an image on the node the group takes the fade, and the image
    // must keep its alpha of 1.
    groupFade->OnUpdate(0.25f, false);
    EXPECT_FLOAT_EQ(canvasGroup->alpha, 0.25f);
    EXPECT_FLOAT_EQ(inner->color().a, 1.0f);

    auto* tint = Node::Create("tint")->AddComponent<engine::Image>()->node()->AddComponent<TweenColor>();
    tint->from = engine::Color(1, 0, 0, 1);
    tint->to = engine::Color(0, 0, 1, 0);
    tint->OnUpdate(0.5f, false);
    EXPECT_FLOAT_EQ(tint->value().r, 0.5f);
    EXPECT_FLOAT_EQ(tint->value().b, 0.5f);
    EXPECT_FLOAT_EQ(tint->value().a, 0.5f);
}

TEST_F(UITweenerTest, AnOvershootingCurveIsPassedOn) {
    auto* tween = Node::Create("spy")->AddComponent<SpyTween>();
    // The curve ends at 1.2, and its output must reach OnUpdate without being clamped back to 1.
    tween->animationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.2f);
    tween->Sample(1.0f, false);
    EXPECT_NEAR(tween->calls.back().factor, 1.2f, 1e-5f);
}

TEST_F(UITweenerTest, ACurveEditedInPlaceTakesEffectAtTheNextSample) {
    auto* tween = Node::Create("spy")->AddComponent<SpyTween>();
    tween->Sample(0.5f, false);
    EXPECT_FLOAT_EQ(tween->calls.back().factor, 0.5f);
    // The key is changed inside the tween's own curve, with no new curve assigned. A tween that
    // kept values worked out for the first sample would still give 0.5, which the last check rules
    // out.
    tween->animationCurve.MoveKey(1, engine::Keyframe{1.0f, 2.0f, 2.0f, 0.0f});
    tween->animationCurve.SmoothTangents(0, 0.0f);
    tween->Sample(0.5f, false);
    EXPECT_NEAR(tween->calls.back().factor, tween->animationCurve.Evaluate(0.5f), 1e-6f);
    EXPECT_GT(tween->calls.back().factor, 0.9f);
}

}  // namespace
}  // namespace ui_test
