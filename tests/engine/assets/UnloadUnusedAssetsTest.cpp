// Resources::UnloadUnusedAssets: what nothing holds goes, what a live component, a held asset or
// the built-in cache's next load needs stays usable.
#include "AssetTestSupport.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/AssetReferences.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

class UnloadUnusedAssetsTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir_.Write("Greeting.txt", std::string("hello"));
        Resources::SetRoot(dir_.path().string());
    }
    void TearDown() override {
        Resources::UnloadAll();
        Resources::SetRoot("");
        AssetRegistry::Clear();
        EngineFixture::TearDown();
    }

    static Sprite* MakeSprite(Texture2D* texture, std::string name) {
        return AssetRegistry::Adopt(std::make_unique<Sprite>(texture, Rect(0, 0, 2, 2), glm::vec2(0.5f),
                                                             100.0f, glm::vec4(0.0f), std::move(name)));
    }

    assets_test::TempDir dir_;
};

TEST_F(UnloadUnusedAssetsTest, OnlyWhatNothingHoldsIsDestroyed) {
    WeakRef<Texture2D> loose = Texture2D::Create(2, 2, "loose");
    // An image shows a sprite without a name; the sprite keeps its texture.
    WeakRef<Texture2D> shown = Texture2D::Create(2, 2, "");
    WeakRef<Sprite> sprite = MakeSprite(shown.Get(), "");
    Node::Create("icon")->AddComponent<Image>()->SetSprite(sprite.Get());
    // A renderer's material keeps its texture; a material nobody draws with goes with its own.
    WeakRef<Texture2D> painted = Texture2D::Create(2, 2, "paint");
    auto* used = AssetRegistry::Adopt(std::make_unique<Material>(nullptr, "used"));
    used->SetMainTexture(painted.Get());
    Node::Create("mesh")->AddComponent<MeshRenderer>()->SetSharedMaterial(used);
    WeakRef<Texture2D> unpainted = Texture2D::Create(2, 2, "unpainted");
    WeakRef<Material> idle = AssetRegistry::Adopt(std::make_unique<Material>(nullptr, "idle"));
    idle->SetMainTexture(unpainted.Get());
    // A text asset held by whatever registered as a source (a script interpreter, for instance).
    WeakRef<TextAsset> scripted = AssetRegistry::Adopt(std::make_unique<TextAsset>("kept", "by a script"));
    const int source =
        AssetReferences::AddSource([&](const AssetReferences::Visit& visit) { visit(scripted.Get()); });

    auto operation = Resources::UnloadUnusedAssets();
    AssetReferences::Remove(source);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(loose.Get(), nullptr);
    EXPECT_NE(shown.Get(), nullptr);
    EXPECT_NE(sprite.Get(), nullptr);
    EXPECT_NE(painted.Get(), nullptr);
    EXPECT_EQ(idle.Get(), nullptr);
    EXPECT_EQ(unpainted.Get(), nullptr);
    EXPECT_NE(scripted.Get(), nullptr);

    // Once its holder is gone, what it held goes on the next pass.
    Object::DestroyImmediate(Node::Find("icon"));
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(sprite.Get(), nullptr);
    EXPECT_EQ(shown.Get(), nullptr);
    EXPECT_EQ(scripted.Get(), nullptr);
    AssetRegistry::Collect();
}

TEST_F(UnloadUnusedAssetsTest, AReflectedFieldHoldsByNameAndTheCacheLoadsAgain) {
    WeakRef<TextAsset> greeting = Resources::Load<TextAsset>("Greeting", AssetType::Text);
    ASSERT_NE(greeting.Get(), nullptr);
    WeakRef<Texture2D> named = Texture2D::Create(2, 2, "star");
    WeakRef<Sprite> star = MakeSprite(named.Get(), "star");
    // The template form: the image names its sprite and resolves it later.
    Node::Create("badge")->AddComponent<Image>()->SetSpriteRef(AssetRef{"star"});

    Resources::UnloadUnusedAssets();
    EXPECT_NE(star.Get(), nullptr);
    EXPECT_NE(named.Get(), nullptr);
    EXPECT_EQ(greeting.Get(), nullptr);
    TextAsset* again = Resources::Load<TextAsset>("Greeting", AssetType::Text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), "hello");
}

TEST_F(UnloadUnusedAssetsTest, ALoadedBundleKeepsItsAssets) {
    AssetBundleWriter writer("icons");
    ASSERT_TRUE(writer.AddText("notes.txt", "kept by its bundle"));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
    ASSERT_NE(bundle, nullptr);
    WeakRef<Asset> notes = bundle->LoadAsset("notes", AssetType::Text);
    ASSERT_NE(notes.Get(), nullptr);
    Resources::UnloadUnusedAssets();
    EXPECT_NE(notes.Get(), nullptr);
    bundle->Unload(true);
}

}  // namespace
