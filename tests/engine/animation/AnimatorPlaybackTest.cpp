#include <gtest/gtest.h>

#include <limits>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerCodec.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/AssetLookup.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

// Records the animation events its node receives.
class EventSpy final : public Component {
    ENGINE_COMPONENT(EventSpy)

  public:
    bool ReceiveMessage(std::string_view method, std::string_view argument) override {
        calls.push_back(std::string(method) + "(" + std::string(argument) + ")");
        return true;
    }
    std::vector<std::string> calls;
};

// "walk" moves the child "body" from x = 0 to x = 1 over a second and steps at 0.5 s; "jump"
// lifts it once, without looping.
class AnimatorPlaybackTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        walk.AddCurve({"body",
                       TransformProperty::LocalPosition,
                       CurveInterpolation::Linear,
                       {0, 1},
                       {glm::vec4(0), glm::vec4(1, 0, 0, 0)}});
        walk.AddEvent({0.5f, "OnStep", "left"});
        jump.AddCurve({"body",
                       TransformProperty::LocalPosition,
                       CurveInterpolation::Linear,
                       {0, 0.5f},
                       {glm::vec4(0), glm::vec4(0, 2, 0, 0)}});
        AssetLookup::SetResolver([this](const AssetRef& ref, AssetType) -> Asset* {
            return ref.name == "walk.clip"   ? static_cast<Asset*>(&walk)
                   : ref.name == "jump.clip" ? static_cast<Asset*>(&jump)
                                             : nullptr;
        });
        const char* json = R"({"format": "tv-animator-controller", "version": 1,
            "parameters": [{"name": "Speed", "type": "float", "default": 1.5}],
            "states": [{"name": "jump", "clip": "jump.clip", "loop": false},
                       {"name": "walk", "clip": "walk.clip", "speed": 2}],
            "defaultState": "walk"})";
        std::string error;
        controller = AnimatorControllerCodec::Decode("hero", json, error);
        ASSERT_NE(controller, nullptr) << error;
        Node* hero = Node::Create("hero");
        body = Node::Create("body")->transform();
        body->SetParent(hero->transform(), false);
        spy = hero->AddComponent<EventSpy>();
        animator = hero->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller.get());
    }
    void TearDown() override {
        AssetLookup::SetResolver(nullptr);
        EngineFixture::TearDown();
    }

    AnimationClip walk{"walk", 1.0f};
    AnimationClip jump{"jump", 0.5f};
    std::unique_ptr<RuntimeAnimatorController> controller;
    Transform* body = nullptr;
    EventSpy* spy = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorPlaybackTest, TheDefaultStatePlaysAtTheFramesAnimationPointWithItsSpeed) {
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.5f);
    Step(0.1);  // enters the default state
    EXPECT_EQ(animator->currentStateName(), "walk");
    Step(0.1);  // state speed 2: 0.2 s of the clip
    EXPECT_NEAR(body->localPosition().x, 0.2f, 1e-5f);
    animator->SetSpeed(0.5f);
    Step(0.2);
    EXPECT_NEAR(body->localPosition().x, 0.4f, 1e-5f);
    for (int i = 0; i < 5; ++i) {
        Step(0.2);  // loops: 1.4 s is 0.4 s into the next lap
    }
    EXPECT_NEAR(body->localPosition().x, 0.4f, 1e-5f);
    EXPECT_NEAR(animator->normalizedTime(), 1.4f, 1e-5f);
}

TEST_F(AnimatorPlaybackTest, PlayChangesStateAndAStateThatDoesNotLoopHoldsItsEnd) {
    animator->Play("Base Layer.jump");
    EXPECT_EQ(animator->currentStateName(), "jump");
    Step(0.25);
    EXPECT_NEAR(body->localPosition().y, 1.0f, 1e-5f);
    StepFrames(5, 0.2);
    EXPECT_NEAR(body->localPosition().y, 2.0f, 1e-5f);
    animator->Play("jump");  // already playing: keeps its time
    EXPECT_NEAR(body->localPosition().y, 2.0f, 1e-5f);
    animator->Play("jump", 0, 0.5f);
    EXPECT_NEAR(body->localPosition().y, 1.0f, 1e-5f);
    // A time that is no number poses the first key, and the clip's keys are not read past their end.
    animator->Play("jump", 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(body->localPosition().y, 0.0f);
    Step(0.1);
    EXPECT_EQ(body->localPosition().y, 0.0f);

    ScopedLogCapture log;
    animator->Play("fly");
    animator->Play("walk", 3);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Animator.Play: state 'fly' could not be found"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "layer 3 does not exist"));
    EXPECT_EQ(animator->currentStateName(), "jump");
}

TEST_F(AnimatorPlaybackTest, EventsReachTheNodeOncePerPassAndStopWithTheAnimator) {
    animator->Play("walk");
    // Speed 2: ten 0.15 s frames play three laps, each passing 0.5 s once.
    for (int i = 0; i < 10; ++i) {
        Step(0.15);
    }
    EXPECT_EQ(spy->calls, (std::vector<std::string>(3, "OnStep(left)")));
    // One fast frame skips laps: each still passes 0.5 s once (clip time 3.0 to 6.6).
    spy->calls.clear();
    animator->SetSpeed(12.0f);
    Step(0.15);
    EXPECT_EQ(spy->calls.size(), 4u);
    // So many laps in one step that firing them all would stall the frame: the last 1000 fire.
    spy->calls.clear();
    animator->SetSpeed(1e5f);
    {
        ScopedLogCapture log;
        Step(0.15);
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "went round 30000 times in one step"));
    }
    EXPECT_EQ(spy->calls.size(), 1000u);
    // Lap numbers past 2^53, where counting laps by adding 1 to the lap never gets anywhere: the
    // frame still ends, with the last 1000 laps.
    spy->calls.clear();
    animator->SetSpeed(1e20f);
    Step(0.15);
    EXPECT_EQ(spy->calls.size(), 1000u);
    // A speed that overflows the clip time to infinity fires nothing rather than forever.
    spy->calls.clear();
    animator->SetSpeed(std::numeric_limits<float>::infinity());
    StepFrames(2, 0.15);
    EXPECT_TRUE(spy->calls.empty());
    spy->calls.clear();
    animator->SetEnabled(false);
    StepFrames(10, 0.15);
    EXPECT_TRUE(spy->calls.empty());
}

TEST(AnimatorControllerCodec, RefusesWhatItCannotPlay) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"format": "tv-animator-controller", "version": 2})", "version 2 is not supported"},
        {R"({"format": "other", "version": 1})", "not an animator controller"},
        {R"({"format": 1, "version": 1})", "not an animator controller"},
        {R"({"format": "tv-animator-controller", "version": 1, "parameters": [{"name": "x", "type": 3}]})",
         "\"type\" must be one of"},
        {R"({"format": "tv-animator-controller", "version": 1, "states": [{"name": "a"}, {"name": "a"}]})",
         "a second state named \"a\""},
        {R"({"format": "tv-animator-controller", "version": 1, "states": [], "defaultState": "idle"})",
         "names no state"},
        {R"({"format": "tv-animator-controller", "version": 1, "parameters": [{"name": "x", "type": "vec"}]})",
         "is not one of float, int, bool, trigger"},
        {R"({"format": "tv-animator-controller", "version": 1, "layers": []})", "unknown key \"layers\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AnimatorControllerCodec::Decode("c", c.json, error), nullptr) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
    }
}

}  // namespace
}  // namespace engine
