// The character as the game's scripts meet it: through the real Lua runtime manager, its
// animation events arriving at the scripts' sendMsg, and dressing from Lua.
#include "character/GCharacter.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/Asset.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/luabridge/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char* kGameMain = R"(
GameMain = {}
function GameMain.main() end
states = {}
function sendMsg(name, text) states[#states + 1] = name .. "|" .. tostring(text) end
)";

class CharacterLuaTest : public manager_test::ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        WriteLuaBundle({{"GameMain", kGameMain}});
        StartManager();
        root = engine::Node::Create("Girl");
        character = root->AddComponent<GCharacter>();
        character->boneRoot = engine::Node::Create("Bones")->transform();
        character->boneRoot->SetParent(root->transform());
        character->Init();
    }

    engine::Node* root = nullptr;
    GCharacter* character = nullptr;
};

TEST_F(CharacterLuaTest, AnAnimationEventReachesSendMsgOncePerPass) {
    auto* clip = engine::AssetRegistry::Adopt(std::make_unique<engine::AnimationClip>("turn", 1.0f));
    clip->SetLooping(true);
    clip->AddEvent({0.4f, "OnCallAnim", "turn_a", 0.0f, 0});
    clip->AddEvent({0.5f, "OnCallAnim", "turn_b", 0.0f, 0});
    auto* controller =
        engine::AssetRegistry::Adopt(std::make_unique<engine::RuntimeAnimatorController>("girl"));
    engine::AnimatorState state;
    state.name = "Turn";
    state.clip.Set(clip);
    controller->AddState(std::move(state));
    controller->SetDefaultState("Turn");
    root->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller);

    Step(0.3);  // enters the default state at 0
    Step(0.3);
    EXPECT_EQ(Eval("#states"), "0");
    Step(0.3);  // one frame over both events (0.3 -> 0.6): each arrives once
    EXPECT_EQ(Eval("table.concat(states, ',')"), "MSG_ANIM_STATE|turn_a,MSG_ANIM_STATE|turn_b");
    StepFrames(4, 0.3);  // round the loop to 1.8: both once more
    EXPECT_EQ(Eval("#states"), "4");
}

}  // namespace
