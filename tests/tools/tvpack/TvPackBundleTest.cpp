/*
 * Builds small trees of bundle folders with tvpack and checks the bundles that come out by loading
 * them through the engine. The fixture writes a tree under a temporary directory, packs it,
 * decodes the pack into entries by name and loads single entries as bundles. Tests call these
 * steps in that order, and a second build writes over the same output, which is how repeatability
 * and the survival of an earlier pack are checked. The refusal tests break one thing in a good
 * tree and look for the file and field in the error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Font.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/WeakRef.h"
#include "shell/DataPack.h"
#include "tests/shell/DataTempDir.h"
#include "tools/tvpack/Cli.h"
#include "tools/tvpack/PackBuilder.h"

namespace tvpack_test {

// A content component with a reference, so templates can name other objects of their file.
class PackedButton : public engine::Behaviour {
    // The test content below names this component as "PackedButton", in the dialog and in several
    // of the refused files, where it supplies a plain number field and a reference field to get
    // wrong.
    ENGINE_COMPONENT(PackedButton)

  public:
    float delay = 0.0f;
    engine::WeakRef<engine::Transform> target;
};

}  // namespace tvpack_test

// These names appear in the packer's error paths too, for example
// "PanelDialog.PackedButton.delay", so the expected messages below depend on them.
TV_REFLECT(tvpack_test::PackedButton, "PackedButton", engine::Behaviour) {
    type.Field("delay", &tvpack_test::PackedButton::delay)
        .Field("target", &tvpack_test::PackedButton::target);
}

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::ReadFileBytes;
using TvFramework::testing::WriteFile;

// The root node is called PanelDialog while the file is written as Dialog.json, which keeps the
// asset's name and the node's name apart in the checks. Ref 2 points at BtnClose, which comes
// later in the text than the reference to it.
constexpr const char* kDialog = R"({"format": 1, "root": {"id": 1, "name": "PanelDialog",
    "rectTransform": {"sizeDelta": [480, 320]},
    "components": [{"type": "PackedButton", "fields": {"delay": 0.5, "target": {"ref": 2}}}],
    "children": [{"id": 2, "name": "BtnClose", "rectTransform": {"sizeDelta": [40, 40]}}]}})";

// Marked as a scene by its "scene" and "roots" keys, where a template has a single "root".
constexpr const char* kScene =
    R"({"format": 1, "scene": "main", "roots": [{"name": "Main"}, {"name": "Camera"}]})";

// Encodes an image of one colour; only its size matters to the tests. The bytes are returned as a
// string so that WriteFile can take them like any text, zero bytes included, because the string is
// built from a range and not from a C string.
std::string Png(int width, int height) {
    std::vector<engine::Color32> pixels(static_cast<size_t>(width * height),
                                        engine::Color32(200, 10, 10, 255));
    const auto bytes = engine::ImageCodec::EncodePng(width, height, pixels.data());
    return std::string(bytes.begin(), bytes.end());
}

// Each test gets its own fixture object, and with it its own temporary directory and an empty
// infoLines. The type registry and the loaded bundles are global to the process, which is why they
// are handled in SetUp and TearDown.
class TvPackBundleTest : public ::testing::Test {
  protected:
    // Runs before any tree is packed, because the packer checks component types and fields against
    // the registry. It repeats for each test, so registering the same type again has to be
    // accepted.
    void SetUp() override { engine::TypeRegistry::Global().Register<tvpack_test::PackedButton>(); }
    // Loaded bundles outlive the test body, so they are unloaded here, also when an ASSERT has
    // ended the test early. Collect follows the unloading.
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::AssetRegistry::Collect();
    }

    DataTempDir temp;
    fs::path src() const { return temp.path() / "src"; }
    fs::path out() const { return temp.path() / "out"; }

    // common <- ui <- scenes: scenes needs common only through ui.
    void WriteBundleTree() {
        // The 64x32 size is relied on elsewhere: the sprites declared below fit inside it, and a
        // refused case expects the size in its message.
        WriteFile(src() / "bundles/common/atlas.png", Png(64, 32));
        WriteFile(src() / "bundles/common/Strings.txt", "hello");
        WriteFile(src() / "bundles/common/data/config.json", R"({"volume": 3})");
        // Hidden files must be skipped; the count of assets in common would be 4 instead of 3 if
        // this one were packed.
        WriteFile(src() / "bundles/common/.DS_Store", "junk");
        // The "types" entry is needed because config.json is neither a template nor a scene, and
        // the packer refuses such JSON unless its kind is declared. The second sprite ends at x =
        // 32 + 32 = 64 and y = 16 + 16 = 32, exactly on the edges of the atlas.
        WriteFile(src() / "bundles/common/bundle.json", R"({
            "types": {"data/config.json": "text"},
            "sprites": {"atlas.png": [{"name": "ok", "rect": [0, 0, 32, 16]},
                                      {"name": "cancel", "rect": [32, 16, 32, 16], "pivot": [0, 1]}]}})");
        WriteFile(src() / "bundles/ui/Dialog.json", kDialog);
        WriteFile(src() / "bundles/ui/bundle.json", R"({"dependencies": ["common"]})");
        // The folder is spelled "Scenes" but the bundle is expected as "scenes": bundle names are
        // the folder names in lower case.
        WriteFile(src() / "bundles/Scenes/Game/Scenes/main.json", kScene);
        // Spelled in upper case on purpose, as the dependency has to resolve to the bundle "ui"
        // all the same.
        WriteFile(src() / "bundles/Scenes/bundle.json", R"({"dependencies": ["UI"]})");
    }

    // Returns the result instead of checking it, since some tests want the build to fail.
    tvpack::BuildResult Build() {
        tvpack::BuildOptions options;
        options.srcDir = src();
        options.outDir = out();
        // Lines are appended, so after several builds in one test infoLines holds the output of
        // all of them.
        options.info = [this](const std::string& line) { infoLines.push_back(line); };
        return tvpack::BuildPack(std::move(options));
    }

    // Reads the pack back from disk, so it shows whatever the last successful build left there.
    // The map orders names by byte value, which puts "PublishAssets" before the lower-case names.
    std::map<std::string, std::vector<uint8_t>> PackEntries() const {
        std::map<std::string, std::vector<uint8_t>> entries;
        for (auto& entry : TvFramework::DataPack::Decode(ReadFileBytes(out() / "data.tavrekosh"))) {
            entries[entry.name] = std::move(entry.content);
        }
        return entries;
    }

    // Takes the raw bytes of one entry. A failed load is recorded and null is returned, so each
    // caller asserts the pointer before using it. The bundle stays loaded until TearDown.
    engine::AssetBundle* Load(const std::vector<uint8_t>& bytes) {
        std::string error;
        engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, &error);
        EXPECT_NE(bundle, nullptr) << error;
        return bundle;
    }

    std::vector<std::string> infoLines;
};

// Covers the whole good path: the names in the pack, the dependency manifest, then one bundle of
// each sort opened to see that its assets kept their names, kinds and contents.
TEST_F(TvPackBundleTest, BuildsOneBundlePerFolderAndTheManifest) {
    WriteBundleTree();
    const auto result = Build();
    ASSERT_TRUE(result.ok) << result.error;
    auto entries = PackEntries();
    std::vector<std::string> names;
    for (const auto& [name, bytes] : entries) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PublishAssets", "common", "scenes", "ui"}));

    engine::AssetBundle* publish = Load(entries["PublishAssets"]);
    ASSERT_NE(publish, nullptr);
    auto* manifest =
        publish->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest", engine::AssetType::Manifest);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"common", "scenes", "ui"}));
    EXPECT_EQ(manifest->GetDirectDependencies("scenes"), (std::vector<std::string>{"ui"}));
    // Direct dependencies come first and those reached through them after: scenes asks for ui, and
    // ui brings common. The direct list above must hold ui alone.
    EXPECT_EQ(manifest->GetAllDependencies("scenes"), (std::vector<std::string>{"ui", "common"}));
    EXPECT_EQ(manifest->GetAllDependencies("ui"), (std::vector<std::string>{"common"}));
    EXPECT_TRUE(manifest->GetAllDependencies("common").empty());

    engine::AssetBundle* ui = Load(entries["ui"]);
    ASSERT_NE(ui, nullptr);
    auto* dialog = ui->LoadAsset<engine::NodeTemplateAsset>("Dialog", engine::AssetType::Template);
    ASSERT_NE(dialog, nullptr);
    engine::Node* root = dialog->Prototype();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "PanelDialog");
    // The "rectTransform" key in the template has to produce this subclass and not a plain
    // transform.
    EXPECT_NE(dynamic_cast<engine::RectTransform*>(root->transform()), nullptr);
    ASSERT_EQ(root->transform()->childCount(), 1);
    EXPECT_EQ(root->transform()->GetChild(0)->name(), "BtnClose");
    // Compares pointers, so the reference must resolve to the very child in this tree and not to
    // another object of that name.
    EXPECT_EQ(root->GetComponent<tvpack_test::PackedButton>()->target.Get(), root->transform()->GetChild(0));

    engine::AssetBundle* common = Load(entries["common"]);
    ASSERT_NE(common, nullptr);
    auto* atlas = common->LoadAsset<engine::Texture2D>("atlas", engine::AssetType::Texture);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width(), 64);
    std::vector<std::string> sprites;
    for (engine::Asset* sprite : common->LoadAssetWithSubAssets("atlas.png", engine::AssetType::Sprite)) {
        sprites.push_back(sprite->name());
    }
    // Sprites come back in the order bundle.json lists them; sorted by name, "cancel" would be
    // first.
    EXPECT_EQ(sprites, (std::vector<std::string>{"ok", "cancel"}));
    auto* strings = common->LoadAsset<engine::TextAsset>("Strings", engine::AssetType::Text);
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->text(), "hello");
    // Assets can be asked for by path with the extension, as here, or by short name, as with
    // "Strings" above.
    auto* config = common->LoadAsset<engine::TextAsset>("data/config.json", engine::AssetType::Text);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->text(), R"({"volume": 3})");
    // The three are atlas.png, Strings.txt and data/config.json. The two sprites are sub-assets of
    // the atlas and add nothing to the count.
    EXPECT_EQ(common->GetAllAssetNames().size(), 3u) << "bundle.json and hidden files are not assets";

    engine::AssetBundle* scenes = Load(entries["scenes"]);
    ASSERT_NE(scenes, nullptr);
    // The path is relative to the bundle's folder and loses its ".json".
    EXPECT_EQ(scenes->GetAllScenePaths(), (std::vector<std::string>{"Game/Scenes/main"}));
    EXPECT_TRUE(scenes->isStreamedSceneAssetBundle());
}

TEST_F(TvPackBundleTest, PacksFontFilesAsFontAssets) {
    WriteBundleTree();
    // Needs the tree written first, since copy_file does not create the bundles/ui folder. No
    // bundle.json entry declares the file: its extension alone makes it a font.
    fs::copy_file(fs::path(TV_BUILTIN_RESOURCES_DIR) / "Fonts/wqy-microhei.ttc",
                  src() / "bundles/ui/Title.ttc");
    ASSERT_TRUE(Build().ok);
    engine::AssetBundle* ui = Load(PackEntries()["ui"]);
    ASSERT_NE(ui, nullptr);
    auto* font = ui->LoadAsset<engine::Font>("Title", engine::AssetType::Font);
    ASSERT_NE(font, nullptr);
    // Asks for a character outside ASCII, so the test fails if the font object exists but its
    // character data did not come through.
    EXPECT_TRUE(font->HasCharacter(U'游'));
}

// With no bundles/ folder at all, the pack must still hold a manifest that loads and lists
// nothing, so a reader can tell "no bundles" from a broken pack.
TEST_F(TvPackBundleTest, ATreeWithoutBundlesStillGetsAnEmptyManifest) {
    WriteFile(src() / "files/a.txt", "a");
    ASSERT_TRUE(Build().ok);
    auto entries = PackEntries();
    ASSERT_EQ(entries.count("PublishAssets"), 1u);
    engine::AssetBundle* publish = Load(entries["PublishAssets"]);
    ASSERT_NE(publish, nullptr);
    auto* manifest =
        publish->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest", engine::AssetType::Manifest);
    ASSERT_NE(manifest, nullptr);
    EXPECT_TRUE(manifest->GetAllAssetBundles().empty());
}

// Two builds of an unchanged tree must match byte for byte, so nothing that varies from run to
// run, such as a time or a directory listing's order, may reach the pack.
TEST_F(TvPackBundleTest, SameTreeGivesTheSameBytes) {
    WriteBundleTree();
    ASSERT_TRUE(Build().ok);
    const auto first = ReadFileBytes(out() / "data.tavrekosh");
    ASSERT_TRUE(Build().ok);
    EXPECT_EQ(ReadFileBytes(out() / "data.tavrekosh"), first);
}

// Both files have the short name "ok". The build still succeeds, and the warning names the winner
// first: a/ok.png sorts before b/ok.txt.
TEST_F(TvPackBundleTest, WarnsWhenAShortNameFindsOnlyTheFirstOfTwoAssets) {
    WriteFile(src() / "bundles/ui/a/ok.png", Png(2, 2));
    WriteFile(src() / "bundles/ui/b/ok.txt", "x");
    ASSERT_TRUE(Build().ok);
    EXPECT_TRUE(std::any_of(infoLines.begin(), infoLines.end(), [](const std::string& line) {
        return line.find("warning: bundle ui: \"ok\" finds a/ok.png, not b/ok.txt") != std::string::npos;
    })) << ::testing::PrintToString(infoLines);
}

// A model's template answers to the model's short name, so an untyped load of a material named
// like the model finds the model: the author hears of it at pack time, not as a wrong asset at
// run time.
TEST_F(TvPackBundleTest, WarnsWhenAModelTakesTheShortNameOfAnotherAsset) {
    // A minimal glTF with a single empty node is enough, as only the model's name matters here.
    // Its path also sorts before wand.mat.
    WriteFile(src() / "bundles/kit/models/wand.gltf",
              R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"name": "wand"}]})");
    WriteFile(src() / "bundles/kit/wand.mat",
              R"({"format": "tv-material", "version": 1, "shader": "Simple/Lit"})");
    ASSERT_TRUE(Build().ok);
    EXPECT_TRUE(std::any_of(infoLines.begin(), infoLines.end(), [](const std::string& line) {
        return line.find("warning: bundle kit: \"wand\" finds models/wand.gltf, not wand.mat") !=
               std::string::npos;
    })) << ::testing::PrintToString(infoLines);
}

// Each case turns a good tree into a bad one with a single change. The build must fail, say where
// the trouble is, and leave the pack of the earlier good build untouched on disk.
TEST_F(TvPackBundleTest, RefusesBrokenContentNamingTheFileAndKeepsThePreviousOutput) {
    struct Case {
        const char* what;
        // Receives the bundles/ folder of a freshly written tree and adds or overwrites files in
        // it.
        std::function<void(const fs::path& bundles)> make;
        std::vector<std::string> message;  // every piece must appear
    };
    // Wraps a root node in the template envelope, so a case spells out only the part that is
    // wrong. The cases that use it capture it by reference, which holds because they run before
    // this function returns.
    const auto dialogWith = [](const std::string& root) {
        return std::string(R"({"format": 1, "root": )") + root + "}";
    };
    const std::vector<Case> cases = {
        {"missing dependency",
         [](const fs::path& b) {
             // "common" exists, so the message has to point at index 1, the entry "fonts", and not
             // at the list as a whole.
             WriteFile(b / "ui/bundle.json", R"({"dependencies": ["common", "fonts"]})");
         },
         {"ui/bundle.json", "field 'dependencies[1]'", "bundle 'fonts' does not exist"}},
        {"direct cycle",
         [](const fs::path& b) {
             // Adding common -> scenes closes the loop with scenes -> ui -> common. The "types"
             // entry is repeated because this file replaces the old one, and without it
             // config.json would be refused for a reason of its own.
             WriteFile(b / "common/bundle.json",
                       R"({"dependencies": ["scenes"], "types": {"data/config.json": "text"}})");
         },
         {"bundle dependency cycle common -> scenes -> ui -> common"}},
        {"bundle needing itself",
         [](const fs::path& b) { WriteFile(b / "ui/bundle.json", R"({"dependencies": ["ui"]})"); },
         {"ui/bundle.json", "cycle ui -> ui"}},
        {"unknown image kind",
         [](const fs::path& b) { WriteFile(b / "ui/photo.jpg", "\xFF\xD8\xFF"); },
         {"ui/photo.jpg", "unknown asset kind '.jpg'"}},
        {"JSON that is neither template nor scene",
         [](const fs::path& b) { WriteFile(b / "ui/levels.json", R"({"levels": []})"); },
         {"ui/levels.json", "unknown asset kind"}},
        {"unknown declared kind",
         [](const fs::path& b) {
             // Dialog.json is a good template; it is the declared kind that is unknown, so the
             // error names bundle.json and not the dialog.
             WriteFile(b / "ui/bundle.json", R"({"types": {"Dialog.json": "prefab"}})");
         },
         {"ui/bundle.json", "field 'types.Dialog.json'", "unknown asset kind \"prefab\""}},
        {"declared kind of a missing file",
         [](const fs::path& b) { WriteFile(b / "ui/bundle.json", R"({"types": {"Gone.json": "text"}})"); },
         {"ui/bundle.json", "field 'types.Gone.json'", "names no file"}},
        {"bad JSON in a template",
         [](const fs::path& b) { WriteFile(b / "ui/Dialog.json", R"({"format": 1, "root": {"name": )"); },
         {"ui/Dialog.json", "bad JSON"}},
        {"unknown component type",
         [&](const fs::path& b) {
             // The fault sits in a child node, so the expected field carries the path of node
             // names, PanelDialog/BtnClose, followed by the component's index.
             WriteFile(b / "ui/Dialog.json",
                       dialogWith(R"({"name": "PanelDialog", "children": [{"name": "BtnClose",
                 "components": [{"type": "NoSuchWidget"}]}]})"));
         },
         {"ui/Dialog.json", "field 'PanelDialog/BtnClose.components[0].type'",
          "unknown component type 'NoSuchWidget'"}},
        {"wrong field type",
         [&](const fs::path& b) {
             // "delay" is a float, so text in it must be refused at pack time and not read as 0.
             WriteFile(b / "ui/Dialog.json", dialogWith(R"({"name": "PanelDialog",
                 "components": [{"type": "PackedButton", "fields": {"delay": "soon"}}]})"));
         },
         {"ui/Dialog.json", "field 'PanelDialog.PackedButton.delay'"}},
        {"dangling reference in a scene",
         [](const fs::path& b) {
             // No object in this scene has the id 7. References in scenes are checked just as they
             // are in templates.
             WriteFile(b / "Scenes/Game/Scenes/main.json",
                       R"({"format": 1, "scene": "main", "roots": [{"name": "Main",
                 "components": [{"type": "PackedButton", "fields": {"target": {"ref": 7}}}]}]})");
         },
         {"Game/Scenes/main.json", "field 'Main.PackedButton.target'", "reference 7 names no object"}},
        {"data JSON no longer declared as text",
         [](const fs::path& b) { WriteFile(b / "common/bundle.json", "{}"); },
         {"common/data/config.json", "unknown asset kind"}},
        {"texture that is not a PNG",
         [](const fs::path& b) { WriteFile(b / "common/atlas.png", "GIF89a...."); },
         {"common/atlas.png", "is not a PNG image"}},
        {"font that FreeType cannot read",
         [](const fs::path& b) { WriteFile(b / "ui/Title.ttf", "not a font"); },
         {"ui/Title.ttf", "cannot be read as a font"}},
        {"sprite outside its texture",
         [](const fs::path& b) {
             // The rect starts at x = 40 and is 32 wide, so it ends at 72, past the 64 pixels of
             // the atlas.
             WriteFile(b / "common/bundle.json", R"({"types": {"data/config.json": "text"},
                 "sprites": {"atlas.png": [{"name": "big", "rect": [40, 0, 32, 8]}]}})");
         },
         {"common/atlas.png", "sprite 'big'", "sprites.atlas.png[0]", "outside the 64x32 image"}},
        {"sprites for a text file",
         [](const fs::path& b) {
             // The rect itself is harmless; the refusal is about the kind of file the sprites are
             // attached to.
             WriteFile(b / "common/bundle.json", R"({"types": {"data/config.json": "text"},
                 "sprites": {"Strings.txt": [{"name": "s", "rect": [0, 0, 1, 1]}]}})");
         },
         {"common/bundle.json", "field 'sprites.Strings.txt'", "only textures and sprites"}},
        {"unknown key in bundle.json",
         [](const fs::path& b) {
             // A mistyped key must not be ignored, or "depends" would silently leave the bundle
             // without its dependencies.
             WriteFile(b / "ui/bundle.json", R"({"dependencies": [], "depends": ["x"]})");
         },
         {"ui/bundle.json", "field 'depends'", "unknown key"}},
        {"two folders of one bundle name",
         [](const fs::path& b) { WriteFile(b / "UI/Other.txt", "x"); },
         {"gives the bundle name 'ui'"}},
        {"a bundle named like the manifest",
         [](const fs::path& b) { WriteFile(b / "publishassets/a.txt", "x"); },
         {"publishassets", "taken by the player's own files"}},
        {"a loose file in bundles/",
         [](const fs::path& b) { WriteFile(b / "README.md", "x"); },
         {"README.md", "one folder per bundle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the source tree is cleared, so no case sees another's files. The output stays and
        // is written again by the good build below.
        fs::remove_all(src());
        WriteBundleTree();
        const auto good = Build();
        ASSERT_TRUE(good.ok) << good.error;
        // Read after the good build and before the change, so it is the content that the failed
        // build has to leave alone.
        const auto before = ReadFileBytes(out() / "data.tavrekosh");
        c.make(src() / "bundles");
        const auto result = Build();
        ASSERT_FALSE(result.ok);
        for (const std::string& piece : c.message) {
            // The pieces are searched for separately, so the wording between them may change
            // without breaking the test.
            EXPECT_NE(result.error.find(piece), std::string::npos) << piece << " in: " << result.error;
        }
        EXPECT_EQ(ReadFileBytes(out() / "data.tavrekosh"), before);
    }
}

// A broken tree is a failure of the content and not of the command line, so the status is 1;
// misuse of the options gives 2.
TEST_F(TvPackBundleTest, CommandLineReportsContentErrorsWithExitStatusOne) {
    WriteBundleTree();
    WriteFile(src() / "bundles/ui/bundle.json", R"({"dependencies": ["nowhere"]})");
    std::ostringstream out, err;
    // The local stream called out hides the fixture's out(), hence this->out() for the directory.
    EXPECT_EQ(tvpack::RunCli({"build", "--src", src().string(), "--out", this->out().string()}, out, err), 1);
    EXPECT_NE(err.str().find("tvpack: error: bundles: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("'nowhere' does not exist"), std::string::npos) << err.str();
}

// Packs the sample content from the source tree, so that a change to the packer's rules which the
// sample no longer meets shows up here.
TEST_F(TvPackBundleTest, TheSampleGamePacksAndItsDialogLoads) {
    // Read at run time from the environment, so running the test binary by hand needs the variable
    // set as well.
    const char* root = std::getenv("TV_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "TV_SOURCE_DIR is set by CTest";
    tvpack::BuildOptions options;
    options.srcDir = fs::path(root) / "content/sample";
    options.outDir = out();
    // Set here and not in the fixture's Build(), which passes no folder of binding scripts.
    options.bindingLuaDir = tvpack::DefaultBindingLuaDir();
    const auto result = tvpack::BuildPack(std::move(options));
    ASSERT_TRUE(result.ok) << result.error;
    auto entries = PackEntries();
    ASSERT_EQ(entries.count("ui"), 1u);
    engine::AssetBundle* ui = Load(entries["ui"]);
    ASSERT_NE(ui, nullptr);
    auto* dialog = ui->LoadAsset<engine::NodeTemplateAsset>("PanelDialog", engine::AssetType::Template);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->Prototype(), nullptr);
    EXPECT_NE(dialog->Prototype()->transform()->Find("BtnClose"), nullptr);
}

}  // namespace
