/*
 * Runs cutscenes frame by frame with chosen time steps and checks which actions start, what
 * reaches the scripts and how a run ends. A sink that records messages takes the place of the Lua
 * side, and a log capture holds the warnings. Play announces the start at once, while actions wait
 * for the frames that Step runs. The curve tests build on the same fixture: they lay out a path
 * and a follower, then let a cutscene play the motion or call Play and UpdateCurve directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cinematics/Cutscene.h"
#include "cinematics/FollowCurve.h"
#include "cinematics/curves/Curve.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptMessages.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

using A = CutsceneActionType;
using Message = std::pair<std::string, std::string>;

struct RecordingSink final : engine::ScriptMessageSink {
    std::vector<Message> messages;
    void SendMessage(const std::string& name, const std::optional<std::string>& text) override {
        messages.emplace_back(name, text.value_or("<none>"));
    }
    void CallFunction(const std::string&, const std::vector<engine::ScriptArgument>&) override {}
};

// Builds an action without a name. The target may be left out for types that act on no node, and
// also to provoke the warning about a missing one.
CutsceneAction MakeAction(A type, std::string param, float startTime, engine::Node* target = nullptr) {
    CutsceneAction action;
    action.actionType = type;
    action.param = std::move(param);
    action.startTime = startTime;
    action.target = target;
    return action;
}

class CutsceneTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::ScriptMessages::SetSink(&sink);
        cutscene = engine::Node::Create("Intro")->AddComponent<Cutscene>();
    }
    void TearDown() override {
        // The script messages hold a pointer to a member of this fixture, so it has to be
        // withdrawn before the fixture is destroyed.
        engine::ScriptMessages::ClearSink(&sink);
        EngineFixture::TearDown();
    }

    RecordingSink sink;
    Cutscene* cutscene = nullptr;
    engine::ScopedLogCapture log;
};

TEST_F(CutsceneTest, ZeroLengthRunSendsStartThenEndAndRunsNoAction) {
    cutscene->totalTime = 0.0f;
    cutscene->actions = {MakeAction(A::SendMsg, "NEVER", 0.0f)};
    cutscene->Play();
    // Play has already sent the start, before a frame has run.
    EXPECT_EQ(sink.messages, (std::vector<Message>{{"CUTSCENE_START", "<none>"}}));
    // The first frame finds the run over, so even an action due at time 0 is not started.
    Step();
    EXPECT_EQ(sink.messages,
              (std::vector<Message>{{"CUTSCENE_START", "<none>"}, {"CUTSCENE_END", "<none>"}}));
    EXPECT_FALSE(cutscene->playing);
    EXPECT_FALSE(cutscene->actions[0].playing);
}

TEST_F(CutsceneTest, MessagesReachTheScriptsTrimmedAndStartAndEndObeySendMsg) {
    cutscene->totalTime = 0.05f;
    // Without the start and end messages, the list below holds nothing but what the actions sent.
    cutscene->sendMsg = false;
    // Chinese lines come padded with ideographic spaces (U+3000) and no-break spaces as often as
    // with ASCII ones; the spaces inside a line stay.
    cutscene->actions = {
        MakeAction(A::ShowTalk, "  Hello there \t", 0.0f), MakeAction(A::PlaySound, " bell ", 0.0f),
        MakeAction(A::SendMsg, "OPEN_DOOR\n", 0.0f),
        MakeAction(A::ShowTalk, "\xE3\x80\x80\xC2\xA0 \xE4\xBD\xA0\xE3\x80\x80\xE5\xA5\xBD\xE3\x80\x80",
                   0.0f),
        MakeAction(A::TimeScale,
                   "\xE2\x80\x83"
                   "0.5\xE3\x80\x80",
                   0.0f)};
    cutscene->Play();
    StepFrames(10);
    // The talk and the sound have fixed names and carry the param as text. For SendMsg the trimmed
    // param is itself the name, and no text goes with it.
    EXPECT_EQ(sink.messages,
              (std::vector<Message>{{"CUTSCENE_TALK", "Hello there"},
                                    {"CUTSCENE_SOUND", "bell"},
                                    {"OPEN_DOOR", "<none>"},
                                    {"CUTSCENE_TALK", "\xE4\xBD\xA0\xE3\x80\x80\xE5\xA5\xBD"}}));
    // This param has an em space (U+2003) in front and an ideographic space behind. Its literal is
    // split after \x83 because a hex escape takes in as many hex digits as follow and would
    // swallow the 0 of "0.5".
    EXPECT_EQ(cutscene->actions[4].param, "0.5") << "a number padded so still reads as one";
    // Trimming is written back into the action, so the param itself has changed once the action
    // has started.
    EXPECT_EQ(cutscene->actions[0].param, "Hello there");
    EXPECT_FALSE(cutscene->playing);
}

TEST_F(CutsceneTest, ActionsStartInTheFirstFrameAtOrPastTheirTimeAndOnlyOnce) {
    cutscene->totalTime = 10.0f;
    engine::Node* door = engine::Node::Create("Door");
    cutscene->actions = {MakeAction(A::HideTarget, "", 0.0f, door), MakeAction(A::SendMsg, "LATE", 0.1f)};
    cutscene->Play();
    // An action due at 0 still waits for the first frame; Play alone does not start it.
    EXPECT_TRUE(door->activeSelf());
    Step(0.05);
    EXPECT_FALSE(door->activeSelf());
    // At 0.05 the second action, due at 0.1, has not sent its message, so the start stands alone.
    EXPECT_EQ(sink.messages.size(), 1u);
    Step(0.05);
    EXPECT_EQ(sink.messages.back().first, "LATE");
    // Stop and play again without Reset: nothing starts a second time.
    cutscene->Stop();
    // Shown again, so that a second run of the hide action would be noticed.
    door->SetActive(true);
    cutscene->Play();
    // Five frames reach 0.25, past both start times, yet the door stays visible and no second
    // "LATE" follows the new start message.
    StepFrames(5, 0.05);
    EXPECT_TRUE(door->activeSelf());
    EXPECT_EQ(sink.messages.back().first, "CUTSCENE_START");
    // Reset ends the run and also clears the record of which actions have started, so the hide
    // action works again in the next run.
    cutscene->Reset();
    EXPECT_FALSE(cutscene->playing);
    cutscene->Play();
    Step(0.05);
    EXPECT_FALSE(door->activeSelf());
}

TEST_F(CutsceneTest, TimeScaleActionSlowsTheRunAndTheEndRestoresTheScale) {
    cutscene->totalTime = 1.0f;
    // The unreadable "fast" stands last and is due in the same frame as the valid 0.5, so the
    // check below also shows that a bad param leaves the scale already set alone.
    cutscene->actions = {MakeAction(A::TimeScale, " 0.5 ", 0.0f), MakeAction(A::SendMsg, "AT_HALF", 0.5f),
                         MakeAction(A::TimeScale, "fast", 0.0f)};
    cutscene->Play();
    Step(0.1);  // starts the scale change at cutscene time 0.1
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    // 0.4 s of cutscene time remain to "AT_HALF": 0.8 s of real time.
    StepFrames(7, 0.1);
    // The clock stands at 0.1 + 7 * 0.05 = 0.45 by now, one half-speed frame before the message is
    // due.
    EXPECT_EQ(sink.messages.back().first, "CUTSCENE_START");
    Step(0.1);
    EXPECT_EQ(sink.messages.back().first, "AT_HALF");
    // Another 0.5 s of cutscene time take ten frames at half speed; two more leave room for the
    // frame that ends the run.
    StepFrames(12, 0.1);
    EXPECT_EQ(sink.messages.back().first, "CUTSCENE_END");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(CutsceneTest, ANumberParamThatIsNoNumberDoesNothingAndIsReported) {
    // "nan" and "inf" read as floats, yet a clock scaled by them stops or runs away for good.
    const struct {
        // The time scale takes a finite float: 1e39 is past the largest float, about 3.4e38. The
        // animator actions take an int, so "2.5" fails for its fraction and "99999999999" for its
        // size.
        A type;
        const char* param;
    } cases[] = {
        {A::TimeScale, "nan"},          {A::TimeScale, "inf"},  {A::TimeScale, "-inf"},
        {A::TimeScale, "1e39"},         {A::TimeScale, "fast"}, {A::PlayAnimator, "2.5"},
        {A::SetSubAnim, "99999999999"},
    };
    for (const auto& c : cases) {
        // 0.75 is neither the normal scale nor any of the params, so both an overwrite and a reset
        // to 1 would be noticed.
        engine::Time::SetTimeScale(0.75f);
        auto* run = engine::Node::Create("Run")->AddComponent<Cutscene>();
        run->totalTime = 1.0f;
        // The action targets the cutscene's own node, so that the warning is about the param and
        // not about a missing target.
        CutsceneAction action = MakeAction(c.type, c.param, 0.0f, run->node());
        action.name = "bad";
        run->actions = {action};
        run->Play();
        Step(0.1);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.75f) << c.param;
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning,
                                  std::string("Cutscene action \"bad\": param \"") + c.param))
            << c.param;
        // The run lasts 1 s but has seen 0.1 s; it is removed here so that it does not play on
        // beside the next case.
        engine::Object::Destroy(run->node());
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(CutsceneTest, StopOnAnIdleCutsceneWithPlayEndDestroyDestroysSilently) {
    cutscene->playEndDestroy = true;
    // A weak reference can be asked after the node is gone, whereas the raw cutscene pointer must
    // not be used after the Step below.
    engine::WeakRef<engine::Node> node = cutscene->node();
    cutscene->Stop();
    Step();
    EXPECT_EQ(node.Get(), nullptr);
    // sendMsg still has its default here, so the silence comes from there having been no run to
    // end.
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CutsceneTest, PlayOnStartRunsBeforeTheFirstFrame) {
    auto* other = engine::Node::Create("Auto")->AddComponent<Cutscene>();
    // Set before the first Step, because that is when the component starts and looks at the flag.
    other->playOnStart = true;
    other->totalTime = 5.0f;
    Step();
    EXPECT_TRUE(other->playing);
    EXPECT_EQ(sink.messages.front().first, "CUTSCENE_START");
}

TEST_F(CutsceneTest, CurveActionsWithoutAUsableMotionAreSkippedWithAWarning) {
    engine::Node* mover = engine::Node::Create("Mover");
    mover->AddComponent<FollowCurve>();
    cutscene->totalTime = 1.0f;
    cutscene->actions = {
        MakeAction(A::PlayCurve, "0", 0.0f, mover), MakeAction(A::PlayCurve, "1.5", 0.0f, mover),
        MakeAction(A::PlayCurve, "1", 0.0f, nullptr), MakeAction(A::PlayAnimator, "x", 0.0f)};
    cutscene->Play();
    StepFrames(3);
    // The param counts motions from 1, so "0" becomes index -1 in the warning. Three frames have
    // passed and the count is one, so a failed action is reported once and not tried again.
    EXPECT_EQ(log->Count("Play Curve Index Out Of Range:-1"), 1u);
    EXPECT_EQ(log->Count("is not an integer"), 1u);
    // The animator action's "x" is no number either, yet it is counted here and not above: a
    // missing target is found before the param is read.
    EXPECT_EQ(log->Count("has no target"), 2u);
    for (const CutsceneAction& action : cutscene->actions) {
        // No follower is remembered for a failed action, so later frames have nothing to drive.
        EXPECT_EQ(action.followCurve.Get(), nullptr);
    }
}

TEST_F(CutsceneTest, PlayAnimationStartsTheTargetsDefaultClip) {
    engine::AnimationClip wave("wave", 1.0f);
    engine::Node* actor = engine::Node::Create("Actor");
    auto* player = actor->AddComponent<engine::Animation>();
    // Switched off so that the clip can start through the cutscene alone, which the check at 0.25,
    // before the action is due, relies on.
    player->SetPlayAutomatically(false);
    player->SetClip(&wave);
    cutscene->totalTime = 2.0f;
    cutscene->actions = {MakeAction(A::PlayAnimation, "", 0.5f, actor)};
    cutscene->Play();
    Step(0.25);
    EXPECT_FALSE(player->isPlaying());
    Step(0.25);
    EXPECT_TRUE(player->isPlaying());
    // The clip lives on this stack frame: the player goes first.
    engine::Object::DestroyImmediate(actor);
}

// "State" goes to the first animator in the target's subtree, "SubState" only to one on the
// target itself: a rig whose animator sits on a child body is driven by the first, not the second.
TEST_F(CutsceneTest, AnimatorActionsWriteStateBelowTheTargetAndSubStateOnItOnly) {
    engine::RuntimeAnimatorController controller("actor");
    for (const char* name : {"State", "SubState"}) {
        engine::AnimatorControllerParameter parameter;
        parameter.name = name;
        parameter.nameHash = engine::Animator::StringToHash(name);
        parameter.type = engine::AnimatorControllerParameterType::Int;
        controller.AddParameter(parameter);
    }
    engine::Node* rig = engine::Node::Create("Rig");
    engine::Node* body = engine::Node::Create("Body");
    // The rig has no animator of its own, just the one on the body below it, which makes the two
    // lookups give different results.
    body->transform()->SetParent(rig->transform(), false);
    auto* bodyAnimator = body->AddComponent<engine::Animator>();
    bodyAnimator->SetRuntimeAnimatorController(&controller);
    engine::Node* face = engine::Node::Create("Face");
    auto* faceAnimator = face->AddComponent<engine::Animator>();
    // Both animators use one controller but keep their own parameter values, as the differing
    // results below show.
    faceAnimator->SetRuntimeAnimatorController(&controller);

    cutscene->totalTime = 1.0f;
    cutscene->actions = {
        MakeAction(A::PlayAnimator, " 3 ", 0.0f, rig), MakeAction(A::SetSubAnim, "2", 0.0f, rig),
        MakeAction(A::SetSubAnim, "-4", 0.0f, face), MakeAction(A::PlayAnimator, "7", 0.5f, face)};
    cutscene->Play();
    Step(0.25);
    // The padded " 3 " is read as 3, and the search below the rig finds the body's animator.
    EXPECT_EQ(bodyAnimator->GetInteger("State"), 3);
    EXPECT_EQ(bodyAnimator->GetInteger("SubState"), 0) << "the rig itself has no animator";
    // The animator sits on the target itself here, so the value is written, and a negative number
    // is accepted.
    EXPECT_EQ(faceAnimator->GetInteger("SubState"), -4);
    EXPECT_EQ(faceAnimator->GetInteger("State"), 0) << "not yet: it starts at 0.5";
    Step(0.25);
    // The search for "State" includes the target itself, not just the nodes below it.
    EXPECT_EQ(faceAnimator->GetInteger("State"), 7);
    // The controller lives on this stack frame: the animators go first.
    engine::Object::DestroyImmediate(rig);
    engine::Object::DestroyImmediate(face);
}

// The result is exactly -1, 0 or 1, and an action is equal to itself, as an ordering needs.
TEST(CutsceneActionOrder, ComparesByStartTime) {
    CutsceneAction early = MakeAction(A::SendMsg, "", 1.0f);
    CutsceneAction late = MakeAction(A::SendMsg, "", 2.0f);
    EXPECT_EQ(early.CompareTo(late), -1);
    EXPECT_EQ(late.CompareTo(early), 1);
    EXPECT_EQ(early.CompareTo(early), 0);
}

// Adds a path and a follower to the cutscene fixture, so a motion can be played through an action
// or directly.
class FollowCurveTest : public CutsceneTest {
  protected:
    // A straight path along +x from the origin to (length, 0, 0).
    Curve* MakeStraightCurve(float length) {
        engine::Node* node = engine::Node::Create("Path");
        // Three points, at 0, half and full length: for a length of 4 they lie at x = 0, 2 and 4.
        for (float x : {0.0f, length / 2.0f, length}) {
            engine::Node* child = engine::Node::Create("P");
            child->transform()->SetParent(node->transform(), false);
            child->transform()->SetLocalPosition({x, 0.0f, 0.0f});
        }
        Curve* curve = node->AddComponent<Curve>();
        // The points are in place before the component is added and before this frame runs, so the
        // curve finds them whenever it reads its children.
        Step();
        return curve;
    }
    // Makes a mover whose first motion follows the path for the given time. A new follower already
    // has that first entry, which is why it is filled in without being added.
    FollowCurve* MakeFollower(Curve* path, float time) {
        engine::Node* mover = engine::Node::Create("Camera");
        auto* follower = mover->AddComponent<FollowCurve>();
        follower->curveConfigs[0].curve = path;
        follower->curveConfigs[0].time = time;
        return follower;
    }
};

TEST_F(FollowCurveTest, MotionIsDrivenForItsTimeThenLeftWhereTheLastFrameLeftIt) {
    FollowCurve* follower = MakeFollower(MakeStraightCurve(4.0f), 2.0f);
    cutscene->totalTime = 5.0f;
    // The param "1" names the first motion, curveConfigs[0], whereas FollowCurve::Play takes the
    // index itself and is called with 0 in the tests below.
    cutscene->actions = {MakeAction(A::PlayCurve, " 1 ", 1.0f, follower->node())};
    cutscene->Play();
    // Quarter seconds add up exactly, so the cutscene clock lands on 1, 2 and 3.
    StepFrames(4, 0.25);  // cutscene time 1: the action starts, the mover is not moved yet
    EXPECT_FLOAT_EQ(follower->transform()->position().x, 0.0f);
    StepFrames(4, 0.25);  // time 2: halfway
    // One of two seconds has passed on a path of length 4, so x is 2.
    EXPECT_NEAR(follower->transform()->position().x, 2.0f, 1e-3f);
    StepFrames(3, 0.25);  // time 2.75: the last driven frame
    // An even pace would give 1.75 / 2 * 4 = 3.5. The curve is slightly ahead of that here, so a
    // range is checked instead of one value.
    float last = follower->transform()->position().x;
    EXPECT_GT(last, 3.5f);
    EXPECT_LT(last, 3.9f);
    StepFrames(4, 0.25);  // time 3 and on: no longer driven
    // The mover is not set to the end of the path at x = 4 when its time runs out; it stays where
    // the last driven frame put it.
    EXPECT_FLOAT_EQ(follower->transform()->position().x, last);
}

TEST_F(FollowCurveTest, AMotionOfNoTimeIsAtTheEndOfItsPath) {
    FollowCurve* follower = MakeFollower(MakeStraightCurve(4.0f), 0.0f);
    ASSERT_TRUE(follower->Play(0));
    // With a time of 0 there is no fraction to compute, and the motion counts as finished already
    // at time 0.
    follower->UpdateCurve(0.0f);
    EXPECT_FLOAT_EQ(follower->transform()->position().x, 4.0f);

    // Played by a cutscene, whose clock is never inside a motion of no time.
    follower->transform()->SetPosition(glm::vec3(0.0f));
    cutscene->totalTime = 1.0f;
    cutscene->actions = {MakeAction(A::PlayCurve, "1", 0.0f, follower->node())};
    cutscene->Play();
    StepFrames(2, 0.25);
    // The mover was put back at the origin, so the 4 comes from the cutscene, which has to place
    // it at the end although no frame falls inside the motion.
    EXPECT_FLOAT_EQ(follower->transform()->position().x, 4.0f);
}

TEST_F(FollowCurveTest, SoftLookTurnsAFifteenthOfTheWayPerFrameAtThirtyFps) {
    FollowCurve* follower = MakeFollower(MakeStraightCurve(4.0f), 10.0f);
    engine::Node* target = engine::Node::Create("Subject");
    target->transform()->SetPosition({0.0f, 0.0f, 10.0f});
    follower->curveConfigs[0].lookAtTarget = target;
    follower->curveConfigs[0].softLook = true;
    ASSERT_TRUE(follower->Play(0));
    // The mover stays at the start (the origin) and faces +x; the subject is along +z.
    follower->transform()->LookAt(glm::vec3(1.0f, 0.0f, 0.0f));
    // The soft look depends on the frame time, so a frame of exactly 1/30 s has to run before the
    // direct UpdateCurve call.
    Step(1.0 / 30.0);
    follower->UpdateCurve(0.0f);
    glm::vec3 forward = follower->transform()->forward();
    // The z part of the unit forward vector is the cosine of the angle to the subject's direction.
    // Rounding can push it just past 1, where acos gives NaN, hence the clamp.
    float turned = glm::degrees(std::acos(glm::clamp(forward.z, -1.0f, 1.0f)));
    // The angle starts at 90 degrees and one frame takes off 90 / 15 = 6, which leaves 84.
    EXPECT_NEAR(90.0f - turned, 90.0f / 15.0f, 0.01f);
    // The turn must not tilt the camera sideways.
    EXPECT_NEAR(follower->transform()->localEulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(FollowCurveTest, LookingAlongTheCurveFacesItsDirectionOfTravel) {
    FollowCurve* follower = MakeFollower(MakeStraightCurve(4.0f), 1.0f);
    follower->curveConfigs[0].lookAtDirection = true;
    ASSERT_TRUE(follower->Play(0));
    // Halfway along, clear of both ends, the path runs along +x, and so must the mover's view.
    follower->UpdateCurve(0.5f);
    glm::vec3 forward = follower->transform()->forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
}

}  // namespace
