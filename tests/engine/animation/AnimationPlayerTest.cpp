/*
 * Steps an Animation component frame by frame and checks the pose of a child node, the messages
 * its clip events send, and the effect of Play and Stop. SetUp fills two clips with curves, points
 * AssetLookup at them by name, then loads and instantiates a JSON template whose player refers to
 * those names. The resolver hands out pointers to the fixture's own clips, so TearDown clears it
 * while they still exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/assets/AssetLookup.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

class CallSpy final : public Component {
    ENGINE_COMPONENT(CallSpy)

  public:
    bool ReceiveMessage(std::string_view method, std::string_view argument) override {
        // Name and argument become one string, OnWave with "hi" giving OnWave(hi), so one
        // comparison checks count, order and arguments.
        calls.push_back(std::string(method) + "(" + std::string(argument) + ")");
        return true;
    }
    std::vector<std::string> calls;
};

// A template's player: "wave" (once, x 0 to 1 over a second, an event at 0.5 s) by default,
// "spin" (looping, y 0 to 1 over half a second) by name.
constexpr const char* kTemplate = R"({"format": 1, "root": {"name": "hero",
  "components": [{"type": "Animation", "fields": {"clip": "wave", "clips": ["wave", "spin"]}}],
  "children": [{"name": "body"}]}})";

class AnimationPlayerTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        wave.AddCurve({"body",
                       TransformProperty::LocalPosition,
                       CurveInterpolation::Linear,
                       {0, 1},
                       {glm::vec4(0), glm::vec4(1, 0, 0, 0)}});
        wave.AddEvent({0.5f, "OnWave", "hi"});
        spin.AddCurve({"body",
                       TransformProperty::LocalPosition,
                       CurveInterpolation::Linear,
                       {0, 0.5f},
                       {glm::vec4(0), glm::vec4(0, 1, 0, 0)}});
        spin.SetLooping(true);
        AssetLookup::SetResolver([this](const AssetRef& ref, AssetType) -> Asset* {
            return ref.name == "wave"   ? static_cast<Asset*>(&wave)
                   : ref.name == "spin" ? static_cast<Asset*>(&spin)
                                        : nullptr;
        });
        NodeTreeLoad load = LoadNodeTree(kTemplate, "hero.json");
        // A failed load ends SetUp here, before load.root is dereferenced.
        ASSERT_TRUE(load) << load.error;
        hero = Instantiate(*load.root, nullptr, false);
        player = hero->GetComponent<Animation>();
        ASSERT_NE(player, nullptr);
        spy = hero->AddComponent<CallSpy>();
        body = hero->transform()->Find("body");
    }
    void TearDown() override {
        AssetLookup::SetResolver(nullptr);
        EngineFixture::TearDown();
    }

    AnimationClip wave{"wave", 1.0f};
    AnimationClip spin{"spin", 0.5f};
    Node* hero = nullptr;
    Animation* player = nullptr;
    CallSpy* spy = nullptr;
    Transform* body = nullptr;
};

TEST_F(AnimationPlayerTest, TheDefaultClipPlaysOnceWithItsEventsAndHoldsItsEnd) {
    Step(0.1);  // starts the default clip
    EXPECT_TRUE(player->isPlaying());
    // The starting step left the clip at time 0, so this one alone puts x at 0.25.
    Step(0.25);
    EXPECT_NEAR(body->localPosition().x, 0.25f, 1e-5f);
    // The total reaches 1.25 s, past the one-second end: x stays at 1 and the event at 0.5 s has
    // been passed once.
    StepFrames(10, 0.1);
    EXPECT_NEAR(body->localPosition().x, 1.0f, 1e-5f);
    EXPECT_EQ(spy->calls, std::vector<std::string>{"OnWave(hi)"});
    EXPECT_EQ(player->clipRef().name, "wave");
    ASSERT_EQ(player->clipRefs().size(), 2u);
    EXPECT_EQ(player->clipRefs()[1].name, "spin");
}

TEST_F(AnimationPlayerTest, PlayByNameSwitchesClipsAndAnUnknownNameChangesNothing) {
    Step(0.1);
    ASSERT_TRUE(player->Play("spin"));
    StepFrames(2, 0.3);  // loops: 0.1 s into its second lap
    // Both steps count after Play: 0.6 s less one 0.5 s lap leaves 0.1 s, a fifth of the curve, so
    // y is 0.2.
    EXPECT_NEAR(body->localPosition().y, 0.2f, 1e-5f);
    ScopedLogCapture log;
    EXPECT_FALSE(player->Play("fly"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Animation.Play: clip 'fly' could not be found"));
    // The failed Play left "spin" running: 0.2 s into the lap, y is 0.4.
    Step(0.1);
    EXPECT_NEAR(body->localPosition().y, 0.4f, 1e-5f);
    // Stop keeps the pose as it is; another 0.1 s of play would have given 0.6.
    player->Stop();
    Step(0.1);
    EXPECT_NEAR(body->localPosition().y, 0.4f, 1e-5f);
}

TEST_F(AnimationPlayerTest, WithoutPlayAutomaticallyNothingMovesUntilPlay) {
    // Has to come before the first step, which is what starts the default clip.
    player->SetPlayAutomatically(false);
    StepFrames(5, 0.1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(body->localPosition().x, 0.0f);
    player->Play();
    StepFrames(2, 0.25);
    EXPECT_NEAR(body->localPosition().x, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace engine
