/*
 * Checks an Animator's parameters against a controller built in code, then the name hash, the
 * controller's clip list and the order of a clip's events. The tests step no frames: parameter
 * writes can be read back at once, provided SetRuntimeAnimatorController has supplied the
 * declarations and defaults first.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

class AnimatorTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        animator = Node::Create("hero")->AddComponent<Animator>();
        controller.AddParameter({"Speed", 0, AnimatorControllerParameterType::Float, 1.5f});
        controller.AddParameter({"Jump", 0, AnimatorControllerParameterType::Trigger});
        // The float default stays 0; the 3 after it is the int default that GetInteger reads.
        controller.AddParameter({"Combo", 0, AnimatorControllerParameterType::Int, 0.0f, 3});
    }

    RuntimeAnimatorController controller{"hero"};
    Animator* animator = nullptr;
};

TEST(AnimatorHash, IsTheCrc32OfTheName) {
    // The unsigned value is above the largest int, so the cast compares the same 32 bits as a
    // negative number.
    EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int>(0xCBF43926u));
    EXPECT_EQ(Animator::StringToHash(""), 0);
}

TEST_F(AnimatorTest, ParametersStartAtTheControllerDefaults) {
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);  // no controller yet
    animator->SetRuntimeAnimatorController(&controller);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(animator->GetInteger(Animator::StringToHash("Combo")), 3);
    // A trigger reads as a bool: true once set, false after a reset.
    animator->SetTrigger("Jump");
    EXPECT_TRUE(animator->GetBool("Jump"));
    animator->ResetTrigger("Jump");
    EXPECT_FALSE(animator->GetBool("Jump"));
    animator->SetFloat("Speed", 4.0f);
    // Assigning a controller restores the defaults even when it is the same one, so 4.0 goes back
    // to 1.5.
    animator->SetRuntimeAnimatorController(&controller);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.5f);
}

TEST_F(AnimatorTest, UndeclaredParametersWarnAndReadZero) {
    animator->SetRuntimeAnimatorController(&controller);
    ScopedLogCapture log;
    // The write does not create the parameter, so the read below gives 0 and not 2.
    animator->SetFloat("Missing", 2.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Missing"), 0.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Parameter 'Missing' does not exist."));
}

TEST(RuntimeAnimatorController, ClipsAreListedInOrderWhileTheyLive) {
    RuntimeAnimatorController controller;
    AnimationClip idle("idle", 1.0f);
    auto run = std::make_unique<AnimationClip>("run", 0.5f);
    controller.AddClip(&idle);
    controller.AddClip(run.get());
    EXPECT_EQ(controller.animationClips(), (std::vector<AnimationClip*>{&idle, run.get()}));
    // The list holds plain pointers and drops a clip when that clip is destroyed.
    run.reset();
    EXPECT_EQ(controller.animationClips(), (std::vector<AnimationClip*>{&idle}));
}

TEST(AnimationClip, EventsStayInTimeOrder) {
    AnimationClip clip("attack", 1.0f);
    // Hit and Sound share 0.5 s, so they must keep the order they were added in, while Start moves
    // ahead of both.
    clip.AddEvent({0.5f, "Hit"});
    clip.AddEvent({0.1f, "Start"});
    clip.AddEvent({0.5f, "Sound"});
    ASSERT_EQ(clip.events().size(), 3u);
    EXPECT_EQ(clip.events()[0].functionName, "Start");
    EXPECT_EQ(clip.events()[1].functionName, "Hit");
    EXPECT_EQ(clip.events()[2].functionName, "Sound");
}

}  // namespace
}  // namespace engine
