/*
 * Loads assets by extensionless path and type from a temporary root directory, and checks what is
 * found, what is refused and what unloading does to handles. The fixture writes the files before
 * it sets the root, since the tests look them up there. Root, cache and registry are reached
 * through static calls and outlive a test, so teardown resets all three.
 */
#include "AssetTestSupport.h"

#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.Write("PanelLoading.json", std::string(R"({"name":"PanelLoading"})"));
        dir_.Write("AssetBundleServerURL.txt", std::string("http://127.0.0.1:7888/\n"));
        dir_.Write("ui/star.png", assets_test::MakePng(4, 2));
        dir_.Write("config/levels.csv", std::string("1,2,3"));
        dir_.Write("broken.json", std::string("{oops"));
        Resources::SetRoot(dir_.path().string());
    }
    void TearDown() override {
        Resources::UnloadAll();
        Resources::SetRoot("");
        AssetRegistry::Clear();
    }
    assets_test::TempDir dir_;
};

TEST_F(ResourcesTest, FindsEachKindByPathWithoutExtension) {
    auto* panel = Resources::Load<NodeTemplateAsset>("PanelLoading", AssetType::Template);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->json(), R"({"name":"PanelLoading"})");
    // With no type given, PanelLoading.json could serve as template or as text; getting the same
    // pointer back also shows that the earlier load is reused.
    EXPECT_EQ(Resources::Load("PanelLoading"), panel);  // any type finds the template first

    auto* url = Resources::Load<TextAsset>("AssetBundleServerURL", AssetType::Text);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->text(), "http://127.0.0.1:7888/\n");
    auto* asText = Resources::Load<TextAsset>("PanelLoading", AssetType::Text);
    ASSERT_NE(asText, nullptr);
    EXPECT_EQ(asText->text(), R"({"name":"PanelLoading"})");
    auto* csv = Resources::Load<TextAsset>("config/levels", AssetType::Text);
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->text(), "1,2,3");

    auto* star = Resources::Load<Texture2D>("ui/star", AssetType::Texture);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->width(), 4);
    auto* sprite = Resources::Load<Sprite>("ui/star", AssetType::Sprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), Rect(0, 0, 4, 2));
    ASSERT_NE(sprite->texture(), nullptr);

    // A file exists at this path, but a PNG does not answer a request for a template.
    EXPECT_EQ(Resources::Load("ui/star", AssetType::Template), nullptr);
    EXPECT_EQ(Resources::Load("nothing"), nullptr);
    EXPECT_EQ(Resources::Load("broken", AssetType::Template), nullptr);
}

TEST_F(ResourcesTest, PathsOutsideTheDirectoryAreRefused) {
    assets_test::TempDir outside;
    outside.Write("secret.txt", std::string("no"));
    // Climbs out of the root by one level and down into the other directory by its own name, so
    // the target is a real file when both directories share a parent.
    const std::string relativeEscape = "../" + outside.path().filename().string() + "/secret";
    for (const std::string& path :
         {relativeEscape, outside.File("secret"), std::string("ui/../../x"), std::string("")}) {
        EXPECT_EQ(Resources::Load(path, AssetType::Text), nullptr) << path;
    }
}

TEST_F(ResourcesTest, UnloadAllEmptiesHandlesAndLoadsAfresh) {
    Asset* first = Resources::Load("AssetBundleServerURL", AssetType::Text);
    WeakRef<Asset> handle(first);
    Resources::UnloadAll();
    EXPECT_FALSE(handle);
    AssetPump::Update();
    Asset* second = Resources::Load("AssetBundleServerURL", AssetType::Text);
    ASSERT_NE(second, nullptr);
    // The new asset is tested through a fresh handle and not by comparing it with first, because
    // that pointer dangles after UnloadAll and an allocator may hand out the same address again.
    EXPECT_TRUE(WeakRef<Asset>(second));
}

}  // namespace
