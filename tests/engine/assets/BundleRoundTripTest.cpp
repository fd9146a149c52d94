/*
 * Writes bundles with AssetBundleWriter, reads them back through AssetBundle, and checks contents,
 * name lookup, type filters, object sharing, unloading and async loading. Most tests turn a writer
 * into bytes with Bytes and open them with LoadFromMemory; Everything supplies a bundle holding
 * all the kinds at once. Loaded bundles, the asset registry, the pump and the decoder table are
 * process-wide. The fixture therefore clears the first three after a test, and WithoutDecoder
 * restores the decoder entry it touched. Async requests make progress only when a test calls
 * AssetPump::Update.
 */
#include "AssetTestSupport.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/AssetDecoders.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using assets_test::MakePng;

// Takes a type's decoder away for a test's life and puts it back after: these tests are about
// the bundle, not the renderer's encodings, whichever decoders the process registered before.
class WithoutDecoder {
  public:
    explicit WithoutDecoder(AssetType type) : type_(type) {
        if (const AssetDecoder* found = AssetDecoders::Find(type)) {
            // Copied before Unregister below removes the entry, so the destructor has something to
            // put back.
            previous_ = *found;
        }
        AssetDecoders::Unregister(type);
    }
    ~WithoutDecoder() {
        if (previous_) {
            AssetDecoders::Register(type_, previous_);
        } else {
            // Nothing was registered before, so a decoder the test itself added for this type is
            // removed.
            AssetDecoders::Unregister(type_);
        }
    }

  private:
    AssetType type_;
    // Stays empty when the type had no decoder, which the destructor tests for.
    AssetDecoder previous_;
};

class BundleTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Bundles go first, then pending pump work, then the registry. Skipping the unload would
        // leave the name "ui/panel" taken, and the next test to open Everything would be refused.
        AssetBundle::UnloadAllAssetBundles(true);
        AssetPump::Clear();
        AssetRegistry::Clear();
    }

    static std::vector<std::uint8_t> Bytes(const AssetBundleWriter& writer) {
        std::vector<std::uint8_t> out;
        std::string error;
        // Reports without stopping, as a function returning a value requires; a failed write
        // prints the writer's error and returns whatever is in `out`.
        EXPECT_TRUE(writer.Write(out, error)) << error;
        return out;
    }

    // One asset of every kind.
    static AssetBundleWriter Everything() {
        // Holds eight ordinary assets plus one scene. Several names have folders and capitals on
        // purpose, because the tests look them up by bare file name and in lower case.
        AssetBundleWriter writer("ui/panel");
        writer.AddText("Assets/Config/Settings.txt", "volume=3");
        // The leading 0 and the 255 would be lost or changed if the payload were handled as C
        // text.
        const std::vector<std::uint8_t> raw = {0, 1, 2, 255};
        writer.AddBytes("lua/gamemain.lua.bytes", raw);
        writer.AddTemplate("Assets/UI/PanelLoading.prefab", R"({"name":"PanelLoading"})");
        writer.AddScene("Game/Scenes/main", R"({"roots":[]})");
        // The two sprites split the 4x4 sheet into a left and a right half. The right one has its
        // own pivot, pixels per unit and border, so a field that is dropped or swapped on the way
        // shows up.
        BundleSpriteInfo left{"left", Rect(0, 0, 2, 4), glm::vec2(0.5f), 100.0f, glm::vec4(0.0f)};
        BundleSpriteInfo right{"right", Rect(2, 0, 2, 4), glm::vec2(0.0f, 1.0f), 50.0f,
                               glm::vec4(1, 0, 1, 0)};
        writer.AddTexture("assets/ui/atlas.png", MakePng(4, 4), {left, right});
        writer.AddSprite("assets/ui/icon.png", MakePng(3, 2));
        const std::vector<std::uint8_t> mesh = {'m', 'e', 's', 'h'};
        writer.AddMesh("assets/models/cube.mesh", mesh);
        writer.AddMaterial("assets/models/cube.mat", std::vector<std::uint8_t>{'{', '}'});
        AssetBundleManifest manifest;
        manifest.SetBundle("ui/panel", {"ui/common"});
        writer.AddManifest(manifest);
        return writer;
    }
};

TEST_F(BundleTest, EveryAssetKindSurvivesWriteAndRead) {
    // With no decoder registered, meshes and materials come back as plain data assets, so the
    // payloads "mesh" and "{}" need not be real encodings. The guards must exist before those
    // assets are loaded.
    WithoutDecoder rawMeshes(AssetType::Mesh), rawMaterials(AssetType::Material);
    AssetBundle* bundle = AssetBundle::LoadFromMemory(Bytes(Everything()));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "ui/panel");

    // The writer was given "Assets/Config/Settings.txt"; the file name without folder, extension
    // or case is enough to find it, and it also becomes the object's name.
    auto* text = bundle->LoadAsset<TextAsset>("settings", AssetType::Text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "volume=3");
    EXPECT_EQ(text->name(), "settings");
    auto* raw = bundle->LoadAsset<TextAsset>("gamemain.lua.bytes", AssetType::Text);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->bytes(), (std::vector<std::uint8_t>{0, 1, 2, 255}));

    auto* prefab = bundle->LoadAsset<NodeTemplateAsset>("PanelLoading", AssetType::Template);
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->json(), R"({"name":"PanelLoading"})");

    auto* atlas = bundle->LoadAsset<Texture2D>("assets/ui/atlas.png", AssetType::Texture);
    ASSERT_NE(atlas, nullptr);
    // An off-centre pixel also checks orientation: row 1 has green 60, while in a vertically
    // flipped image this position would hold row 2, with green 120.
    EXPECT_EQ(atlas->GetPixel32(3, 1), assets_test::Pattern(3, 1));

    auto* icon = bundle->LoadAsset<Sprite>("icon", AssetType::Sprite);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->rect(), Rect(0, 0, 3, 2));
    ASSERT_NE(icon->texture(), nullptr);
    // A sprite asset carries its own texture, and a texture request under the same name must
    // return that very object, not a second decoded copy.
    EXPECT_EQ(bundle->LoadAsset("icon", AssetType::Texture), icon->texture());

    auto* mesh = bundle->LoadAsset<DataAsset>("cube.mesh", AssetType::Mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->text(), "mesh");
    EXPECT_NE(bundle->LoadAsset("cube.mat", AssetType::Material), nullptr);

    // AddManifest takes no name; the manifest is found under this fixed one.
    auto* manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest", AssetType::Manifest);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetDirectDependencies("ui/panel"), std::vector<std::string>{"ui/common"});

    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"Game/Scenes/main"});
    EXPECT_NE(bundle->FindScene("main"), nullptr);
    EXPECT_NE(bundle->FindScene("Game/Scenes/main"), nullptr);
    EXPECT_EQ(bundle->FindScene("Main"), nullptr);  // scene names keep their case
    // Holding a scene is not enough for this flag, since the bundle has ordinary assets as well.
    EXPECT_FALSE(bundle->isStreamedSceneAssetBundle());
    const auto names = bundle->GetAllAssetNames();
    // Eight, because neither the scene nor the two sprites inside the atlas count as asset names.
    EXPECT_EQ(names.size(), 8u);
    // The third asset added: names are listed in the order of adding, in full and in lower case.
    EXPECT_EQ(names[2], "assets/ui/panelloading.prefab");
}

TEST_F(BundleTest, NamesMatchByPathOrFileNameWithoutCase) {
    AssetBundleWriter writer("names");
    // Two files share the name x.txt, so a bare "x" is ambiguous and the one added first must win.
    writer.AddText("a/x.txt", "a");
    writer.AddText("b/x.txt", "b");
    writer.AddText("b/other.txt", "o");
    AssetBundle* bundle = AssetBundle::LoadFromMemory(Bytes(writer));
    ASSERT_NE(bundle, nullptr);
    struct Case {
        const char* query;
        const char* text;  // null: not found
    };
    // "b/x" finds nothing because a query with a folder has to be the full path including the
    // extension, whereas a bare file name may drop it. An empty query matches nothing either.
    const Case cases[] = {
        {"B/X.TXT", "b"}, {"a/x.txt", "a"},     {"x", "a"},    {"X.txt", "a"},
        {"OTHER", "o"},   {"missing", nullptr}, {"", nullptr}, {"b/x", nullptr},
    };
    for (const Case& c : cases) {
        auto* asset = bundle->LoadAsset<TextAsset>(c.query, AssetType::Any);
        // Contains has to agree with LoadAsset for found and missing names alike.
        EXPECT_EQ(bundle->Contains(c.query), c.text != nullptr) << c.query;
        if (c.text == nullptr) {
            EXPECT_EQ(asset, nullptr) << c.query;
        } else {
            ASSERT_NE(asset, nullptr) << c.query;
            EXPECT_EQ(asset->text(), c.text) << c.query;
        }
    }
}

// Several assets answer to "hero": a typed load takes the first of them, in index order, that
// holds something of its type; an untyped one the first of them. A full path names one asset.
TEST_F(BundleTest, ATypedLoadFindsTheAssetOfItsTypeAmongThoseSharingAName) {
    AssetBundleWriter writer("heroes");
    // The sprite gets a name other than "hero" so the result shows where it came from. Since the
    // texture precedes icons/hero.png in the index, a sprite request for "hero" must give "face"
    // and not the later sprite asset.
    BundleSpriteInfo face;
    face.name = "face";
    face.rect = Rect(0, 0, 2, 2);
    writer.AddTexture("art/hero.png", MakePng(4, 4), {face});
    writer.AddTemplate("hero.prefab", R"({"format": 1, "root": {"name": "Hero"}})");
    writer.AddText("notes/hero.txt", "notes");
    writer.AddText("more/hero.txt", "more notes");
    writer.AddSprite("icons/hero.png", MakePng(2, 2));
    AssetBundle* bundle = AssetBundle::LoadFromMemory(Bytes(writer));
    ASSERT_NE(bundle, nullptr);
    struct Case {
        const char* query;
        AssetType type;
        const char* found;  // "<type> <object name>", or null for nothing
    };
    // A query that names one file is not widened to fit the type: "hero.prefab" as text gives
    // nothing, although two other assets called "hero" are text.
    const Case cases[] = {
        {"hero", AssetType::Any, "texture hero"},
        {"HERO", AssetType::Template, "template hero"},
        {"hero", AssetType::Text, "text hero"},  // notes/hero.txt, the first text
        {"more/hero.txt", AssetType::Text, "text hero"},
        {"hero", AssetType::Sprite, "sprite face"},  // the texture's first sprite
        {"hero.png", AssetType::Texture, "texture hero"},
        {"icons/hero.png", AssetType::Texture, "texture hero"},  // the sprite asset's texture
        {"hero.prefab", AssetType::Text, nullptr},
        {"notes/hero.txt", AssetType::Template, nullptr},
        {"hero", AssetType::Font, nullptr},
    };
    for (const Case& c : cases) {
        Asset* asset = bundle->LoadAsset(c.query, c.type);
        // A null result becomes an empty string, the same form a null expectation takes below, so
        // one comparison covers both.
        const std::string found =
            asset == nullptr ? "" : Concat(AssetTypeName(asset->assetType()), " ", asset->name());
        EXPECT_EQ(found, c.found == nullptr ? "" : c.found) << c.query << " as " << AssetTypeName(c.type);
    }
    // Both text files print as "text hero" in the table, so their contents are needed to tell
    // which one was loaded.
    auto* more = bundle->LoadAsset<TextAsset>("more/hero.txt", AssetType::Text);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), "more notes");
    // The sub-asset load takes the same asset as the typed load.
    const auto texts = bundle->LoadAssetWithSubAssets("hero", AssetType::Text);
    // One entry: the second text called "hero" is a separate asset, not a sub-asset of the first.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(static_cast<TextAsset*>(texts[0])->text(), "notes");
}

TEST_F(BundleTest, TypeFiltersAndSubAssets) {
    AssetBundle* bundle = AssetBundle::LoadFromMemory(Bytes(Everything()));
    ASSERT_NE(bundle, nullptr);
    // The name exists but belongs to a text, so the type filter rejects it.
    EXPECT_EQ(bundle->LoadAsset("settings", AssetType::Texture), nullptr);

    // The first sprite of a sheet answers a sprite request for the texture's name.
    auto* first = bundle->LoadAsset<Sprite>("atlas", AssetType::Sprite);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "left");

    const auto sprites = bundle->LoadAssetWithSubAssets("atlas", AssetType::Sprite);
    // The sheet's sprites come back in the order they were given to the writer, so index 1 is
    // "right".
    ASSERT_EQ(sprites.size(), 2u);
    auto* right = dynamic_cast<Sprite*>(sprites[1]);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->name(), "right");
    EXPECT_EQ(right->rect(), Rect(2, 0, 2, 4));
    EXPECT_EQ(right->normalizedPivot(), glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(right->pixelsPerUnit(), 50.0f);
    EXPECT_EQ(right->border(), glm::vec4(1, 0, 1, 0));
    EXPECT_EQ(right->texture(), bundle->LoadAsset("atlas", AssetType::Texture));
    // Without a type filter the texture itself is counted along with its two sprites.
    EXPECT_EQ(bundle->LoadAssetWithSubAssets("atlas").size(), 3u);

    // Every sprite of the bundle: two of the sheet, one sprite asset.
    EXPECT_EQ(bundle->LoadAllAssets(AssetType::Sprite).size(), 3u);
    // Scenes are not among "all assets".
    EXPECT_EQ(bundle->LoadAllAssets(AssetType::Scene).size(), 0u);
}

TEST_F(BundleTest, RepeatedLoadsShareOneObjectUntilItIsDestroyed) {
    AssetBundle* bundle = AssetBundle::LoadFromMemory(Bytes(Everything()));
    ASSERT_NE(bundle, nullptr);
    Asset* once = bundle->LoadAsset("settings");
    // The short name and the full path lead to the same asset and must return the same object.
    EXPECT_EQ(bundle->LoadAsset("Assets/Config/Settings.txt"), once);
    WeakRef<Asset> handle(once);
    Object::DestroyImmediate(once);
    EXPECT_FALSE(handle);
    // The bundle has to notice that its earlier object is gone and build another. The test checks
    // that the new one is alive and does not compare pointers, since an allocator may hand out the
    // old address again.
    Asset* fresh = bundle->LoadAsset("settings");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(WeakRef<Asset>(fresh));
}

TEST_F(BundleTest, SecondBundleOfTheSameNameIsRefusedUntilTheFirstUnloads) {
    const auto bytes = Bytes(Everything());
    AssetBundle* first = AssetBundle::LoadFromMemory(bytes);
    ASSERT_NE(first, nullptr);
    ScopedLogCapture log;
    std::string error;
    // The bytes are identical and valid, so the name is the sole reason for refusal; it is
    // reported both through `error` and in the log.
    EXPECT_EQ(AssetBundle::LoadFromMemory(bytes, &error), nullptr);
    EXPECT_NE(error.find("already loaded"), std::string::npos) << error;
    EXPECT_TRUE(log->Contains(LogLevel::Error, "already loaded"));
    EXPECT_EQ(AssetBundle::FindLoaded("ui/panel"), first);

    // Giving up the name does not require destroying the loaded objects, so false is enough here.
    first->Unload(false);
    EXPECT_EQ(AssetBundle::FindLoaded("ui/panel"), nullptr);
    EXPECT_NE(AssetBundle::LoadFromMemory(bytes), nullptr);
}

TEST_F(BundleTest, UnloadWithObjectsEmptiesHandlesWithoutKeepsThemAlive) {
    const auto bytes = Bytes(Everything());
    // Both passes open the same bytes, which works because either form of Unload releases the
    // bundle's name.
    for (const bool unloadObjects : {true, false}) {
        AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
        ASSERT_NE(bundle, nullptr);
        WeakRef<AssetBundle> bundleHandle(bundle);
        auto* atlas = bundle->LoadAsset<Texture2D>("atlas", AssetType::Texture);
        // Resolves to the sheet's first sprite, whose texture is the atlas loaded just above.
        auto* sprite = bundle->LoadAsset<Sprite>("atlas", AssetType::Sprite);
        WeakRef<Texture2D> atlasHandle(atlas);
        WeakRef<Sprite> spriteHandle(sprite);

        bundle->Unload(unloadObjects);
        EXPECT_FALSE(bundleHandle);
        // The handles must be empty exactly when the unload was told to take the objects along.
        EXPECT_EQ(static_cast<bool>(atlasHandle), !unloadObjects);
        EXPECT_EQ(static_cast<bool>(spriteHandle), !unloadObjects);
        AssetPump::Update();  // frees what was retired
        // Checked after the pump has run, to show that surviving objects keep their pixels and
        // their link to each other once the bundle is gone.
        if (!unloadObjects) {
            EXPECT_EQ(atlasHandle->GetPixel32(0, 0), assets_test::Pattern(0, 0));
            EXPECT_EQ(spriteHandle->texture(), atlasHandle.Get());
        }
        AssetRegistry::Clear();
    }
}

TEST_F(BundleTest, AsyncLoadsCompleteInTheNextPumpNotBefore) {
    auto create = AssetBundle::LoadFromMemoryAsync(Bytes(Everything()));
    // The request must stay pending until the pump runs, even though the bytes are already in
    // memory.
    EXPECT_FALSE(create->IsDone());
    EXPECT_EQ(create->assetBundle(), nullptr);
    AssetPump::Update();
    ASSERT_TRUE(create->IsDone());
    AssetBundle* bundle = create->assetBundle();
    ASSERT_NE(bundle, nullptr);

    auto single = bundle->LoadAssetAsync("panelloading", AssetType::Template);
    auto withSubs = bundle->LoadAssetWithSubAssetsAsync("atlas", AssetType::Sprite);
    // A name the bundle lacks is not treated as a failure: the request finishes with no asset and
    // an empty error, unlike the orphaned request further down.
    auto missing = bundle->LoadAssetAsync("nothing");
    EXPECT_FALSE(single->IsDone());
    EXPECT_EQ(single->asset(), nullptr);
    // One update completes all three requests queued above.
    AssetPump::Update();
    ASSERT_TRUE(single->IsDone());
    EXPECT_NE(dynamic_cast<NodeTemplateAsset*>(single->asset()), nullptr);
    EXPECT_EQ(withSubs->allAssets().size(), 2u);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->asset(), nullptr);
    EXPECT_TRUE(missing->error().empty());

    // An unload between the request and the pump leaves the request done with nothing.
    auto orphan = bundle->LoadAssetAsync("settings");
    bundle->Unload(true);
    AssetPump::Update();
    EXPECT_TRUE(orphan->IsDone());
    EXPECT_EQ(orphan->asset(), nullptr);
    // The error text is what separates a bundle that vanished from a name that was not found.
    EXPECT_FALSE(orphan->error().empty());
}

TEST_F(BundleTest, FileLoadsSyncAndAsync) {
    assets_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(Everything().WriteToFile(dir.File("panel.bundle"), error)) << error;
    AssetBundle* bundle = AssetBundle::LoadFromFile(dir.File("panel.bundle"));
    ASSERT_NE(bundle, nullptr);
    // Needed before the async load below, which opens the same file and would otherwise be refused
    // for its duplicate name.
    bundle->Unload(true);

    auto request = AssetBundle::LoadFromFileAsync(dir.File("panel.bundle"));
    AssetPump::Update();
    ASSERT_TRUE(request->IsDone());
    EXPECT_NE(request->assetBundle(), nullptr);

    ScopedLogCapture log;
    auto missing = AssetBundle::LoadFromFileAsync(dir.File("none.bundle"));
    AssetPump::Update();
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->assetBundle(), nullptr);
    // The error has to name the file, so a failed load can be traced to its path.
    EXPECT_NE(missing->error().find("none.bundle"), std::string::npos);
}

TEST_F(BundleTest, WriterIsReproducibleAndRefusesDuplicates) {
    // Two separate builds must match byte for byte, so nothing that varies between runs, such as
    // the current time, may enter the archive.
    EXPECT_EQ(Bytes(Everything()), Bytes(Everything()));
    AssetBundleWriter writer("dup");
    EXPECT_TRUE(writer.AddText("A.txt", "1"));
    // Both names become "a.txt" in lower case, so the second is a duplicate. The call returns
    // false and leaves the reason in error().
    EXPECT_FALSE(writer.AddText("a.TXT", "2"));
    EXPECT_NE(writer.error().find("already"), std::string::npos);
    EXPECT_FALSE(writer.AddText("", "3"));
}

TEST_F(BundleTest, RegisteredDecoderBuildsMeshes) {
    // Records just the payload size, enough to show that the decoder received the bytes.
    struct Mesh final : Asset {
        Mesh(std::string name, std::size_t size) : Asset(AssetType::Mesh, std::move(name)), bytes(size) {}
        std::size_t bytes;
    };
    // Created before Register, so its destructor removes the test's decoder again or puts back the
    // one that was there.
    WithoutDecoder restored(AssetType::Mesh);
    AssetDecoders::Register(AssetType::Mesh,
                            [](const std::string& name, std::vector<std::uint8_t> bytes,
                               std::string& error) -> std::unique_ptr<Asset> {
                                // The limit of 4 lies between the two payloads: the 8-byte mesh is
                                // built and the 2-byte one is refused.
                                if (bytes.size() < 4) {
                                    error = "too short";
                                    return nullptr;
                                }
                                return std::make_unique<Mesh>(name, bytes.size());
                            });
    AssetBundleWriter writer("meshes");
    writer.AddMesh("good.mesh", std::vector<std::uint8_t>(8));
    writer.AddMesh("bad.mesh", std::vector<std::uint8_t>(2));
    AssetBundle* bundle = AssetBundle::LoadFromMemory(Bytes(writer));
    ASSERT_NE(bundle, nullptr);
    // The cast succeeds only for the local type, which proves the object came from the registered
    // decoder and is not a raw data asset.
    auto* good = dynamic_cast<Mesh*>(bundle->LoadAsset("good", AssetType::Mesh));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->bytes, 8u);
    ScopedLogCapture log;
    EXPECT_EQ(bundle->LoadAsset("bad", AssetType::Mesh), nullptr);
    // The text the decoder put in `error` must reach the log, while the bundle and its good mesh
    // stay usable.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "too short"));
}

}  // namespace
