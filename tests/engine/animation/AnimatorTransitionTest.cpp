/*
 * Plays a four-state controller decoded from JSON and checks when its transitions fire, what they
 * use up and how a cross-fade mixes two poses. SetUp gives each clip a constant x, resolves clips
 * by name through AssetLookup, decodes the controller and steps one frame to enter idle. The tests
 * then set parameters, step, and read the state name and the body's x; transitions are taken
 * during a step, so a parameter change shows in the state only after the next one. The last test
 * feeds the codec faulty transitions and sends the same controller through encode and decode.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerCodec.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/AssetLookup.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

// Each clip holds the child "body" at its own x, so the pose tells which state (or which blend
// of two) is playing: idle 0, run 10, wave 20, blink 30.
constexpr const char* kController = R"({"format": "tv-animator-controller", "version": 1,
    "parameters": [{"name": "Speed", "type": "float"},
                   {"name": "Mode", "type": "int"},
                   {"name": "Grounded", "type": "bool", "default": true},
                   {"name": "Jump", "type": "trigger"}],
    "states": [
      {"name": "idle", "clip": "idle", "transitions": [
         {"to": "run", "duration": 0.5, "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.5}]},
         {"to": "wave", "conditions": [{"parameter": "Jump", "mode": "if"}]},
         {"to": "wave", "conditions": [{"parameter": "Mode", "mode": "equals", "threshold": 2}]},
         {"to": "blink", "conditions": [{"parameter": "Mode", "mode": "less", "threshold": 0}]}]},
      {"name": "run", "clip": "run", "transitions": [
         {"to": "idle", "conditions": [{"parameter": "Grounded", "mode": "ifNot"}]},
         {"to": "idle", "conditions": [{"parameter": "Mode", "mode": "notEqual", "threshold": 0},
                                       {"parameter": "Speed", "mode": "less", "threshold": 0.1}]}]},
      {"name": "wave", "clip": "wave", "loop": false, "transitions": [{"to": "idle", "exitTime": 1}]},
      {"name": "blink", "clip": "blink", "transitions": [
         {"to": "idle", "exitTime": 0.5, "conditions": [{"parameter": "Grounded", "mode": "ifNot"}]}]}]})";

class AnimatorTransitionTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        for (auto& [clip, x] : {std::pair{&idle, 0.0f}, {&run, 10.0f}, {&wave, 20.0f}, {&blink, 30.0f}}) {
            // Both keys carry the same x, so the pose does not depend on clip time and x gives the
            // blend weight directly: idle and run at weight 0.25 make 2.5.
            clip->AddCurve({"body",
                            TransformProperty::LocalPosition,
                            CurveInterpolation::Linear,
                            {0, 1},
                            {glm::vec4(x, 0, 0, 0), glm::vec4(x, 0, 0, 0)}});
        }
        AssetLookup::SetResolver([this](const AssetRef& ref, AssetType) -> Asset* {
            for (AnimationClip* clip : {&idle, &run, &wave, &blink}) {
                if (clip->name() == ref.name) {
                    return clip;
                }
            }
            // A name outside the four clips resolves to null.
            return nullptr;
        });
        std::string error;
        controller = AnimatorControllerCodec::Decode("hero", kController, error);
        ASSERT_NE(controller, nullptr) << error;
        Node* hero = Node::Create("hero");
        body = Node::Create("body")->transform();
        body->SetParent(hero->transform(), false);
        animator = hero->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller.get());
        // The controller names no default state; idle is the first in its list.
        Step(0.1);  // enters idle
    }
    void TearDown() override {
        // The resolver captures this fixture and returns its clips, so it is cleared before they
        // are destroyed.
        AssetLookup::SetResolver(nullptr);
        EngineFixture::TearDown();
    }

    AnimationClip idle{"idle", 1.0f};
    AnimationClip run{"run", 1.0f};
    AnimationClip wave{"wave", 1.0f};
    AnimationClip blink{"blink", 1.0f};
    std::unique_ptr<RuntimeAnimatorController> controller;
    Transform* body = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTransitionTest, EachConditionKindTakesItsTransitionOnlyWhenItHolds) {
    struct Case {
        const char* name;
        const char* from;
        std::function<void(Animator&)> set;
        const char* expected;
    };
    // Speed at exactly 0.5 stays in idle because "greater" is strict. The second transition out of
    // run needs both its conditions: Mode 1 differs from 0, but the state changes only once Speed
    // is also below 0.1.
    const Case cases[] = {
        {"float at the threshold", "idle", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, "idle"},
        {"float greater", "idle", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, "run"},
        {"trigger", "idle", [](Animator& a) { a.SetTrigger("Jump"); }, "wave"},
        {"int equals", "idle", [](Animator& a) { a.SetInteger("Mode", 2); }, "wave"},
        {"int other", "idle", [](Animator& a) { a.SetInteger("Mode", 1); }, "idle"},
        {"int less", "idle", [](Animator& a) { a.SetInteger("Mode", -1); }, "blink"},
        {"bool if-not", "run", [](Animator& a) { a.SetBool("Grounded", false); }, "idle"},
        {"only one of two conditions", "run", [](Animator& a) { a.SetInteger("Mode", 1); }, "run"},
        {"both conditions", "run",
         [](Animator& a) {
             a.SetInteger("Mode", 1);
             a.SetFloat("Speed", 0.0f);
         },
         "idle"},
    };
    for (const Case& c : cases) {
        animator->SetRuntimeAnimatorController(controller.get());  // parameters back to defaults
        // From run, Speed starts at 1 so that "less than 0.1" fails until a case lowers it. From
        // idle it starts at 0, or the transition to run would fire whatever the case sets.
        animator->SetFloat("Speed", c.from == std::string("run") ? 1.0f : 0.0f);
        // The explicit time 0 restarts the state even if it is already the current one.
        animator->Play(c.from, 0, 0.0f);
        c.set(*animator);
        Step(0.1);
        // The name is that of the destination as soon as a transition starts, so "run" is expected
        // although its 0.5 s fade has barely begun.
        EXPECT_EQ(animator->currentStateName(), c.expected) << c.name;
    }
}

TEST_F(AnimatorTransitionTest, ATriggerIsConsumedOnlyByTheTransitionThatTakesIt) {
    animator->SetFloat("Speed", 1.0f);
    // The 0.5 s fade must be over, because run's own transitions wait until it is.
    StepFrames(20, 0.1);  // into run, the cross-fade done
    ASSERT_EQ(animator->currentStateName(), "run");
    animator->SetTrigger("Jump");
    Step(0.1);
    EXPECT_TRUE(animator->GetBool("Jump")) << "run has no transition that reads Jump";
    // Speed drops along with Grounded: left at 1, it would make idle's transition to run eligible
    // as well as the one that reads Jump.
    animator->SetFloat("Speed", 0.0f);
    animator->SetBool("Grounded", false);
    Step(0.1);  // back to idle
    animator->SetBool("Grounded", true);
    Step(0.1);  // idle takes the waiting trigger
    EXPECT_EQ(animator->currentStateName(), "wave");
    EXPECT_FALSE(animator->GetBool("Jump"));
    // wave leaves only at exit time 1, so 0.1 s later it is still playing.
    Step(0.1);
    EXPECT_EQ(animator->currentStateName(), "wave") << "the trigger does not fire twice";
}

TEST_F(AnimatorTransitionTest, ExitTimesWaitForTheirPointAndComeRoundEachLapOfALoop) {
    animator->Play("wave", 0, 0.0f);
    // Exit times count in clip lengths. After 0.9 s of this one-second clip, exit time 1 is still
    // ahead; the next step brings it to 1.05 s.
    StepFrames(9, 0.1);
    EXPECT_EQ(animator->currentStateName(), "wave");
    Step(0.15);  // passes its end
    EXPECT_EQ(animator->currentStateName(), "idle");

    animator->SetBool("Grounded", true);
    // blink loops, as it does not say otherwise, so its exit point at 0.5 returns at 1.5. The
    // transition needs the point to be passed while its condition holds; a pass made while the
    // condition failed is not remembered.
    animator->Play("blink", 0, 0.0f);
    StepFrames(7, 0.1);  // 0.7: the exit point went by while Grounded held
    animator->SetBool("Grounded", false);
    StepFrames(7, 0.1);  // 1.4: not yet round again
    EXPECT_EQ(animator->currentStateName(), "blink");
    Step(0.2);  // 1.6 passes 1.5
    EXPECT_EQ(animator->currentStateName(), "idle");
}

TEST_F(AnimatorTransitionTest, ACrossFadeBlendsTheTwoPosesByTheFadesWeight) {
    animator->SetFloat("Speed", 1.0f);
    Step(0.1);  // the transition starts: all idle
    EXPECT_EQ(animator->currentStateName(), "run");
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_NEAR(body->localPosition().x, 0.0f, 1e-4f);
    // The step that started the fade added no time to it, so 0.125 s of 0.5 s is weight 0.25: x =
    // 0.75 * 0 + 0.25 * 10 = 2.5.
    Step(0.125);
    EXPECT_NEAR(body->localPosition().x, 2.5f, 1e-4f);
    Step(0.125);
    EXPECT_NEAR(body->localPosition().x, 5.0f, 1e-4f);
    // The fade time adds up to 0.5 s: the weight reaches 1 and the fade ends in this same step.
    Step(0.25);
    EXPECT_NEAR(body->localPosition().x, 10.0f, 1e-4f);
    EXPECT_FALSE(animator->isInTransition());
    // A fade runs to its end: a transition that would leave run waits for it.
    animator->SetRuntimeAnimatorController(controller.get());
    // Assigning the controller put Speed back to 0, so idle starts without a transition and
    // setting Speed again begins a new fade.
    animator->Play("idle", 0, 0.0f);
    animator->SetFloat("Speed", 1.0f);
    Step(0.1);
    animator->SetBool("Grounded", false);
    // Grounded false would send run to idle, but the fade is 0.1 s into its 0.5 s: the weight is
    // 0.2 and x is 2.
    Step(0.1);
    EXPECT_EQ(animator->currentStateName(), "run");
    EXPECT_NEAR(body->localPosition().x, 2.0f, 1e-4f);
    animator->Play("wave", 0, 0.0f);  // Play ends the fade at once
    EXPECT_FALSE(animator->isInTransition());
    // Play poses the body at once, so x is 20 without another step.
    EXPECT_NEAR(body->localPosition().x, 20.0f, 1e-4f);
}

TEST(AnimatorControllerTransitions, AreReadWithTheirNamesCheckedAndWrittenBack) {
    struct Case {
        const char* transition;
        const char* message;
    };
    // Each transition is placed in an otherwise valid controller, and the message is a fragment
    // the error text must contain. "to": "a" is a state leading to itself, which resolves, so
    // those cases fail on their other keys.
    const Case cases[] = {
        {R"({"to": "fly", "exitTime": 1})", "\"to\" names no state (\"fly\")"},
        {R"({"to": "a", "conditions": [{"parameter": "On", "mode": "above"}]})", "is not one of if, ifNot"},
        {R"({"to": "a", "conditions": [{"parameter": "On", "mode": "greater"}]})",
         "mode \"greater\" cannot read the bool parameter \"On\""},
        {R"({"to": "a", "conditions": [{"parameter": "Count", "mode": "if"}]})", "cannot read the int"},
        {R"({"to": "a", "conditions": [{"parameter": "Off", "mode": "if"}]})", "\"Off\" is not declared"},
        {R"({"to": "a"})", "needs conditions or an \"exitTime\""},
        {R"({"to": "a", "exitTime": -1})", "\"exitTime\" must be a number from 0"},
        {R"({"to": "a", "exitTime": 1, "duration": "long"})", "\"duration\" must be seconds"},
        {R"({"to": "a", "exitTime": 1, "offset": 0})", "unknown key \"offset\""},
    };
    // The text stops inside the open transitions array. The "]}]}" added after each case closes
    // that array, the state, the states array and the root object, in that order.
    const std::string head = R"({"format": "tv-animator-controller", "version": 1,
        "parameters": [{"name": "On", "type": "bool"}, {"name": "Count", "type": "int"}],
        "states": [{"name": "a", "transitions": [)";
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AnimatorControllerCodec::Decode("c", head + c.transition + "]}]}", error), nullptr)
            << c.transition;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.transition << ": " << error;
    }

    std::string error;
    const auto first = AnimatorControllerCodec::Decode("hero", kController, error);
    ASSERT_NE(first, nullptr) << error;
    const auto again =
        AnimatorControllerCodec::Decode("hero", AnimatorControllerCodec::Encode(*first), error);
    ASSERT_NE(again, nullptr) << error;
    // Comparing two encodings keeps the check independent of the spacing and omitted keys in
    // kController.
    EXPECT_EQ(AnimatorControllerCodec::Encode(*again), AnimatorControllerCodec::Encode(*first));
    // States and transitions keep the order of the text: state 0 is idle, whose first transition
    // leads to run, and state 2 is wave. The reference points into the decoded controller, so
    // "again" must outlive it.
    const AnimatorStateTransition& toRun = again->states()[0].transitions[0];
    EXPECT_EQ(toRun.destination, "run");
    EXPECT_FLOAT_EQ(toRun.duration, 0.5f);
    EXPECT_EQ(toRun.conditions[0].mode, AnimatorConditionMode::Greater);
    EXPECT_TRUE(again->states()[2].transitions[0].hasExitTime);
}

}  // namespace
}  // namespace engine
