// The sample game's character as the player gets it: its bundle folder packed by tvpack, loaded
// back, dressed and combined by GCharacter and drawn in a real GL context.
#include <gtest/gtest.h>

#include "character/GCharacter.h"
#include "character/GCharacterPart.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "tests/character/SampleCharacter.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/shell/DataTempDir.h"

namespace {

using engine::Node;
using P = GCharacterPart;

constexpr int kWidth = 72;
constexpr int kHeight = 128;

// Draws one frame of the packed character and compares it with a stored picture. The bundle is
// packed anew for each test, and parts are looked up in it by template name.
class DressedCharacterGoldenTest : public engine::test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be asked for
        // here before anything is packed.
        if (IsSkipped()) {
            return;
        }
        engine::Screen::SetResolution(kWidth, kHeight);
        bundle = character_test::PackSampleCharacter(temp.path());
        ASSERT_NE(bundle, nullptr);
    }

    void TearDown() override {
        // gtest runs TearDown after a skipped SetUp as well, so this must also work when no bundle
        // was packed.
        engine::AssetBundle::UnloadAllAssetBundles(true);
        RenderFixture::TearDown();
    }

    Node* Template(const char* name) { return character_test::TemplateOf(*bundle, name); }

    TvFramework::testing::DataTempDir temp;
    engine::AssetBundle* bundle = nullptr;
};

TEST_F(DressedCharacterGoldenTest, TheSampleCharacterInHerDressWithHairAndWand) {
    Node* girl = engine::Instantiate(*Template("Character"), nullptr, false);
    ASSERT_NE(girl, nullptr);
    // Facing the camera, which the scene's light reaches from behind.
    girl->transform()->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    auto* character = girl->GetComponent<GCharacter>();
    ASSERT_NE(character, nullptr);
    character->Init();
    character->AddPart("Hair", P::HAIR, 0, Template("Hair"));
    character->AddPart("Dress", P::DRESS, 0, Template("Dress"));
    character->AddPart("Wand", P::HAND, 0, Template("Wand"));
    // AddPart alone does not rebuild the mesh. Three parts were added but two sub-meshes are
    // expected, because parts such as the wand, a HAND part, are mounted as nodes of their own and
    // not merged.
    character->Combine();
    ASSERT_EQ(character->rootSMR->sharedMesh()->subMeshCount(), 2);

    Node* view = Node::Create("Camera");
    // From 2.9 units away, a vertical angle of 28 degrees covers 2 * 2.9 * tan(14°), about 1.45
    // units, so the picture runs from roughly -0.10 to 1.34 in height.
    view->transform()->SetPosition({0.0f, 0.62f, -2.9f});
    auto* camera = view->AddComponent<engine::Camera>();
    camera->SetFieldOfView(28.0f);
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color(0.93f, 0.86f, 0.80f, 1.0f));
    engine::Runtime::Step(1.0f / 30.0f);
    EXPECT_TRUE(engine::test::MatchesGolden("character-dressed", kWidth, kHeight, Screen()));
}

}  // namespace
