// Lists of sprites and textures as template fields: names survive JSON and copies, and resolve
// through the UI asset lookup when used.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "engine/ui/UiAssetList.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace asset_list_test {

class Frames : public engine::Behaviour {
    ENGINE_COMPONENT(Frames)

  public:
    engine::UiAssetList<engine::Sprite> sprites;
    engine::UiAssetList<engine::Texture2D> textures;
};

}  // namespace asset_list_test

TV_REFLECT(asset_list_test::Frames, "Frames", engine::Behaviour) {
    // These strings are the keys under "fields" in the template JSON below, so renaming one stops
    // existing templates from filling that list.
    type.Field("sprites", &asset_list_test::Frames::sprites)
        .Field("textures", &asset_list_test::Frames::textures);
}

namespace asset_list_test {
namespace {

class UiAssetListTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Must happen before a template is loaded, because the JSON refers to the component by its
        // registered type name.
        engine::TypeRegistry::Global().Register<Frames>();
        sheet = engine::Texture2D::Create(4, 4, "sheet");
        for (const char* name : {"idle", "run"}) {
            assets[name] = engine::Sprite::Create(sheet, engine::Rect{0, 0, 2, 2}, {0.5f, 0.5f});
            assets[name]->SetName(name);
        }
        engine::UiAssets::SetResolver(
            [this](const engine::AssetRef& ref, engine::AssetType type) -> engine::Asset* {
                // Counts misses as well as hits, which lets the tests tell a cached failure from a
                // repeated lookup.
                ++lookups;
                if (type == engine::AssetType::Texture) {
                    return ref.name == "sheet" ? sheet : nullptr;
                }
                auto it = assets.find(ref.name);
                return it != assets.end() ? it->second : nullptr;
            });
    }
    void TearDown() override {
        // The resolver is global and captures this fixture, so it has to be removed before the
        // fixture is destroyed.
        engine::UiAssets::SetResolver(nullptr);
        EngineFixture::TearDown();
    }

    engine::Texture2D* sheet = nullptr;
    std::map<std::string, engine::Sprite*> assets;
    int lookups = 0;
    engine::ScopedLogCapture log;
};

TEST_F(UiAssetListTest, NamesLoadFromTemplatesAndResolveOnFirstUse) {
    engine::NodeTreeLoad load = engine::LoadNodeTree(
        R"({"format": 1, "root": {"name": "Hero", "components": [{"type": "Frames", "fields":
            {"sprites": ["idle", "missing", "run", null], "textures": ["sheet"]}}]}})",
        "hero.json");
    ASSERT_TRUE(load) << load.error;
    engine::Node* hero = engine::Instantiate(*load.root);
    Frames* frames = hero->GetComponent<Frames>();
    ASSERT_EQ(frames->sprites.size(), 4);
    EXPECT_EQ(lookups, 0) << "nothing is looked up while loading";
    // An unknown name and a null entry both resolve to null but keep their positions, so indices
    // still match the template.
    EXPECT_EQ(frames->sprites.Resolved(),
              (std::vector<engine::Sprite*>{assets["idle"], nullptr, assets["run"], nullptr}));
    EXPECT_EQ(frames->textures.Get(0), sheet);
    // An index past the end gives null and does not fail.
    EXPECT_EQ(frames->sprites.Get(9), nullptr);
    const int afterFirstUse = lookups;
    frames->sprites.Resolved();
    EXPECT_EQ(lookups, afterFirstUse) << "a missing name is looked up once";
    EXPECT_EQ(log->Count("no sprite named 'missing'"), 1u);

    const std::string saved = engine::SaveNodeTree(*hero);
    // Saving writes names and not resolved pointers, so an asset that couldn't be found isn't lost
    // from the data.
    EXPECT_NE(saved.find("\"missing\""), std::string::npos) << "unresolved names are kept";
}

TEST_F(UiAssetListTest, SettingAssetsKeepsTheirNamesAndAnUnloadedAssetIsLookedUpAgain) {
    Frames* frames = engine::Node::Create("Hero")->AddComponent<Frames>();
    frames->sprites.Set({assets["run"], nullptr});
    // A null asset is stored as an empty name, which keeps its slot in the list.
    EXPECT_EQ(frames->sprites.names(), (std::vector<engine::AssetRef>{{"run"}, {""}}));
    EXPECT_EQ(frames->sprites.Get(0), assets["run"]);
    // The pointers passed to Set are used directly, so reading them back needs no resolver.
    EXPECT_EQ(lookups, 0);

    engine::Object::DestroyImmediate(assets["run"]);
    engine::Sprite* reloaded = engine::Sprite::Create(sheet, engine::Rect{0, 0, 2, 2}, {0.5f, 0.5f});
    assets["run"] = reloaded;
    // The list's pointer refers to a destroyed sprite, so the kept name "run" is looked up again.
    // The resolver finds the replacement by its map key, although the new sprite was never named.
    EXPECT_EQ(frames->sprites.Get(0), reloaded);
}

}  // namespace
}  // namespace asset_list_test
