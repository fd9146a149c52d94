// Assets of one bundle that share a short name ("hero" for art/hero.png, hero.json and
// notes/hero.txt), packed with the real tvpack and loaded by a script through the real tvshell:
// a load that names a type gets the asset of that type, whichever comes first in the bundle; an
// untyped load gets the first.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/ImageCodec.h"
#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::WriteFile;
using TvTest::ChildResult;
using TvTest::LinesStartingWith;
using TvTest::RunChild;

// Each load logs "lookup: <what was asked>: <tostring of what came back>". The texture sorts
// first in the bundle's index, the text last.
constexpr const char* kGameMain = R"(
GameMain = {}
local function show(what, object)
  LuaHelper.Log("lookup: " .. what .. ": " .. tostring(object))
end
function GameMain.main()
  local abm = LuaHelper.GetAssetBundleManager()
  coroutine.start(function()
    for _, kind in ipairs({ "NodeTemplateAsset", "TextAsset", "Texture2D", "Sprite", "Font" }) do
      coroutine.www(abm:OnLoadAssetBundle("heroes", "hero", function(object) show(kind, object) end, kind))
    end
    coroutine.www(abm:OnLoadAssetBundle("heroes", "HERO", function(object) show("any", object) end))
    coroutine.www(abm:OnLoadAssetBundleMultipleSprite("heroes", "hero", "face",
      function(object) show("sprite face", object) end, "Sprite"))
    LuaHelper.GetResManager():Initialize("PublishAssets", function()
      LuaHelper.GetResManager():LoadLuaPrefab("heroes", { "hero", "notes/hero.txt" }, function(objects)
        show("templates", tostring(objects[1]) .. ", " .. tostring(objects[2]))
      end)
    end)
  end)
end
)";

TEST(TypedAssetLookup, ALoadOfATypeFindsTheAssetOfThatTypeAmongThoseSharingAName) {
    DataTempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path src = temp.path() / "src";
    const fs::path bundle = src / "bundles" / "heroes";
    WriteFile(src / "lua" / "GameMain.lua", kGameMain);
    const std::vector<engine::Color32> pixels(8 * 8, engine::Color32(200, 40, 40, 255));
    const std::vector<std::uint8_t> png = engine::ImageCodec::EncodePng(8, 8, pixels.data());
    WriteFile(bundle / "art" / "hero.png", std::string(png.begin(), png.end()));
    WriteFile(bundle / "bundle.json",
              R"({"sprites": {"art/hero.png": [{"name": "face", "rect": [0, 0, 4, 4]}]}})");
    WriteFile(bundle / "hero.json", R"({"format": 1, "root": {"name": "Hero"}})");
    WriteFile(bundle / "notes" / "hero.txt", "a hero's notes");

    const fs::path content = temp.path() / "content";
    const ChildResult pack =
        RunChild({TV_TVPACK_EXE, "build", "--src", src.string(), "--out", content.string()},
                 temp.path() / "pack.log", std::chrono::seconds(60));
    ASSERT_TRUE(pack.finished) << pack.output;
    ASSERT_EQ(pack.exitStatus, 0) << pack.output;
    const ChildResult played = RunChild({TV_TVSHELL_EXE, "run", "--content", content.string(), "--data-root",
                                         (temp.path() / "data").string(), "--frames", "60"},
                                        temp.path() / "run.log", std::chrono::seconds(60));
    ASSERT_TRUE(played.finished) << played.output;
    EXPECT_EQ(played.exitStatus, 0) << played.output;
    EXPECT_EQ(LinesStartingWith(played.output, "E: "), std::vector<std::string>{}) << played.output;

    // A texture is handed to the callback as a sprite covering it (the callback loader's rule).
    const std::vector<std::string> expected = {
        "I: lookup: NodeTemplateAsset: NodeTemplateAsset: hero",
        "I: lookup: TextAsset: TextAsset: hero",
        "I: lookup: Texture2D: Sprite: hero",
        "I: lookup: Sprite: Sprite: face",
        "I: lookup: Font: nil",
        "I: lookup: any: Sprite: hero",
        "I: lookup: sprite face: Sprite: face",
        "I: lookup: templates: NodeTemplateAsset: hero, nil",
    };
    EXPECT_EQ(LinesStartingWith(played.output, "I: lookup: "), expected) << played.output;
}

}  // namespace
