// The asset bundle manager's callback loaders: the texture-to-sprite rule, sprite lookup by name
// among sub-assets, and the one-frame callback.
#include "ResourcesFixture.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "resources/AssetBundleManager.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace TvFramework;
using ABM = AssetBundleManager;
using resources_test::ResourcesFixture;

// Each test starts from one bundle, "art", already on disk and listed in the manifest, with the
// asset bundle manager initialised. A test then makes a request and advances frames until its
// callback has run, because results arrive through callbacks and not as return values.
class CallbackLoaderTest : public ResourcesFixture {
  protected:
    void SetUp() override {
        ResourcesFixture::SetUp();
        engine::AssetBundleWriter writer("art");
        ASSERT_TRUE(writer.AddTexture("icons/icon.png", Png(8, 4)));
        ASSERT_TRUE(writer.AddSprite("star.png", Png(4, 4)));
        ASSERT_TRUE(writer.AddTemplate("panel.prefab", TemplateJson("Panel")));
        // Two of the three sub-assets share the name "dup" but differ in x and size, so the
        // rectangle of the sprite that comes back tells which of them was chosen.
        ASSERT_TRUE(writer.AddTexture("sheet.png", Png(16, 16),
                                      {{"dup", engine::Rect(0, 0, 4, 4)},
                                       {"other", engine::Rect(4, 0, 4, 4)},
                                       {"dup", engine::Rect(8, 8, 8, 8)}}));
        WriteBundle(PackagedDir(), "art", writer);
        WriteManifest({{"art", {}}});
        InitializeAssetBundleManager();
    }

    // Runs LoadAsyncPrefab and returns what the callback received.
    engine::Object* LoadPrefab(const std::string& asset) {
        // The optional keeps two cases apart that a plain pointer would merge: the callback has
        // not run yet, and the callback ran with nullptr.
        std::optional<engine::Object*> received;
        abm_->LoadAsyncPrefab("Art", asset, [&](engine::Object* object) { received = object; });
        // A timeout is recorded here as a failure, so a nullptr returned to a test that expects
        // nothing found cannot pass merely because the callback was late.
        EXPECT_TRUE(StepUntil([&] { return received.has_value(); }));
        return received.value_or(nullptr);
    }
};

TEST_F(CallbackLoaderTest, ATextureIsHandedOverAsASpriteCoveringIt) {
    auto* sprite = dynamic_cast<engine::Sprite*>(LoadPrefab("icon"));
    ASSERT_NE(sprite, nullptr);
    engine::AssetBundle* bundle = engine::AssetBundle::FindLoaded("art");
    ASSERT_NE(bundle, nullptr);
    // Comparing addresses shows that the sprite refers to the bundle's own texture and not to a
    // copy. The image is 8 by 4, so the covering rectangle is (0, 0, 8, 4).
    EXPECT_EQ(sprite->texture(), bundle->LoadAsset("icon", engine::AssetType::Texture));
    EXPECT_EQ(sprite->rect().x, 0.0f);
    EXPECT_EQ(sprite->rect().y, 0.0f);
    EXPECT_EQ(sprite->rect().width, 8.0f);
    EXPECT_EQ(sprite->rect().height, 4.0f);
    EXPECT_EQ(sprite->normalizedPivot(), glm::vec2(0.5f, 0.5f));
}

TEST_F(CallbackLoaderTest, ASpriteOrATemplateIsHandedOverAsItIs) {
    engine::Object* star = LoadPrefab("star");
    ASSERT_NE(dynamic_cast<engine::Sprite*>(star), nullptr);
    EXPECT_EQ(star, engine::AssetBundle::FindLoaded("art")->LoadAsset("star", engine::AssetType::Any));
    EXPECT_NE(dynamic_cast<engine::NodeTemplateAsset*>(LoadPrefab("panel")), nullptr);
    // Nothing of that name: the callback still runs, with nothing.
    EXPECT_EQ(LoadPrefab("absent"), nullptr);
}

TEST_F(CallbackLoaderTest, LoadPrefabBringsTheBundleInWithoutACallback) {
    abm_->LoadPrefab("art", "panel");
    // No frame has passed yet: the bundle is listed as loading by the call itself.
    EXPECT_TRUE(ABM::LoadingAssetBundles().contains("art"));
    ASSERT_TRUE(StepUntil([] { return ABM::IsAssetBundleDownloaded("art"); }));
    EXPECT_EQ(ABM::LoadedAssetBundles().at("art")->m_ReferencedCount, 1);
}

TEST_F(CallbackLoaderTest, ASpriteByNameIsTheLastSubAssetOfThatName) {
    std::optional<engine::Object*> received;
    abm_->LoadAsyncSprite("art", "sheet", "dup", [&](engine::Object* object) { received = object; });
    ASSERT_TRUE(StepUntil([&] { return received.has_value(); }));
    auto* sprite = dynamic_cast<engine::Sprite*>(*received);
    ASSERT_NE(sprite, nullptr);
    // The last "dup" starts at x 8 and is 8 wide; the first would give 0 and 4.
    EXPECT_EQ(sprite->rect().x, 8.0f);
    EXPECT_EQ(sprite->rect().width, 8.0f);

    // Without the reset the next wait would end at once on the earlier sprite.
    received.reset();
    abm_->LoadAsyncSprite("art", "sheet", "DUP", [&](engine::Object* object) { received = object; });
    ASSERT_TRUE(StepUntil([&] { return received.has_value(); }));
    EXPECT_EQ(*received, nullptr);  // names compare with case
}

TEST_F(CallbackLoaderTest, AsyncCallBackCallsInTheNextFrame) {
    int calls = 0;
    abm_->AsyncCallBack([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    Step();
    EXPECT_EQ(calls, 1);
    // A second frame shows that the callback is dropped after its one run, not repeated.
    Step();
    EXPECT_EQ(calls, 1);
}

}  // namespace
