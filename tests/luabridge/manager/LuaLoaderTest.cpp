/*
 * Checks how LuaLoader turns a script name into bytes, with no interpreter involved. A script
 * comes either from an enciphered asset in a registered bundle or from a loose file on the search
 * list, and global switches in AppConst and RuntimeEnv decide which source is read and whether the
 * bytes are deciphered. Tests therefore set those switches and write the script files first, then
 * build a loader, register its sources and read. A failed read is an empty optional, so a missing
 * script and an undecipherable one look alike to the caller and differ only in the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "luabridge/LuaLoader.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"
#include "shell/XXT.h"
#include "tests/luabridge/manager/ManagerFixture.h"

namespace manager_test {
namespace {

using TvFramework::LuaLoader;

std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

struct AssetNameCase {
    const char* fileName;
    const char* assetName;
};

class ScriptAssetNameTest : public ::testing::TestWithParam<AssetNameCase> {};

// Slashes become underscores, and ".lua" is added only when it is not there yet: "ui/Login" and
// "ui/Login.lua" both give "ui_Login.lua.bytes". Both spellings must meet in one asset name, or a
// script would be found under only one of them.
TEST_P(ScriptAssetNameTest, JoinsDirectoriesAndAddsTheEndings) {
    EXPECT_EQ(LuaLoader::ScriptAssetName(GetParam().fileName), GetParam().assetName);
}

INSTANTIATE_TEST_SUITE_P(Names, ScriptAssetNameTest,
                         ::testing::Values(AssetNameCase{"GameMain", "GameMain.lua.bytes"},
                                           AssetNameCase{"GameMain.lua", "GameMain.lua.bytes"},
                                           AssetNameCase{"ui/Login", "ui_Login.lua.bytes"},
                                           AssetNameCase{"ui/Login.lua", "ui_Login.lua.bytes"},
                                           AssetNameCase{"a/b/c", "a_b_c.lua.bytes"},
                                           AssetNameCase{"LuaBinding/Vector3.lua",
                                                         "LuaBinding_Vector3.lua.bytes"}));

class LuaLoaderTest : public ManagerFixture {};

TEST_F(LuaLoaderTest, TakesTheBundleModeFromAppConst) {
    EXPECT_TRUE(LuaLoader().beZip);
    // The second check builds another loader, because the flag is compared on a loader constructed
    // after the switch changed.
    AppConst::LuaBundleMode = false;
    EXPECT_FALSE(LuaLoader().beZip);
}

TEST_F(LuaLoaderTest, BundleBranchDeciphersTheScriptAssetWithOrWithoutItsEnding) {
    // One script is stored with its ending and one without, so the reads below also cover a stored
    // name spelled differently from the requested one.
    WriteLuaBundle({{"ui/Login.lua", "return 'login'"}, {"GameMain", "return 'main'"}});
    LuaLoader loader;
    loader.AddBundle("lua.vexab");
    EXPECT_EQ(Text(loader.ReadFile("ui/Login")), "return 'login'");
    EXPECT_EQ(Text(loader.ReadFile("ui/Login.lua")), "return 'login'");
    EXPECT_EQ(Text(loader.ReadFile("GameMain")), "return 'main'");
    EXPECT_FALSE(loader.ReadFile("ui/Missing"));
    // Reading releases the text asset; a second read builds it again.
    EXPECT_EQ(Text(loader.ReadFile("GameMain")), "return 'main'");
}

TEST_F(LuaLoaderTest, ByteModeReturnsTheAssetBytesUnchanged) {
    AppConst::LuaByteMode = true;
    const std::string source = "return 1";
    const std::vector<std::uint8_t> plain(source.begin(), source.end());
    // The expected value is the source enciphered here under the current key. The comparison holds
    // only while enciphering the same text with the same key gives the same bytes.
    const std::vector<std::uint8_t> enciphered = XXT::Encrypt(plain);
    WriteLuaBundle({{"GameMain", source}});
    LuaLoader loader;
    loader.AddBundle("lua.vexab");
    EXPECT_EQ(loader.ReadFile("GameMain"), enciphered);
}

TEST_F(LuaLoaderTest, AScriptThatDoesNotDecipherReadsAsMissing) {
    WriteLuaBundle({{"GameMain", "return 1"}});
    LuaLoader loader;
    loader.AddBundle("lua.vexab");
    // The key changes after the bundle was written, so the stored bytes no longer match it. The
    // read must then yield nothing rather than garbage, and the warning names the asset, not the
    // requested script.
    XXT::SetKeyString("another key");
    EXPECT_FALSE(loader.ReadFile("GameMain"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "GameMain.lua.bytes"));
}

TEST_F(LuaLoaderTest, FileBranchReadsThroughTheSearchList) {
    AppConst::LuaBundleMode = false;
    WriteLooseScripts({{"ui/Login", "return 'loose'"}});
    LuaLoader loader;
    loader.AddSearchPath(PatchDir() + "lua");
    EXPECT_EQ(Text(loader.ReadFile("ui/Login")), "return 'loose'");
    EXPECT_EQ(Text(loader.ReadFile("ui/Login.lua")), "return 'loose'");
    EXPECT_FALSE(loader.ReadFile("ui/Missing"));
}

TEST_F(LuaLoaderTest, EditorSimulationSkipsTheBundleEvenInBundleMode) {
    WriteLuaBundle({{"GameMain", "return 'bundle'"}});
    // Both sources hold the same script name with different text, so the returned string tells
    // which one was read.
    WriteLooseScripts({{"GameMain", "return 'loose'"}});
    RuntimeEnv::SetSimulateMode(true);
    LuaLoader loader;
    loader.AddSearchPath(PatchDir() + "lua");
    loader.AddBundle("lua.vexab");
    // The flag is still set, which shows that simulation overrides bundle mode at read time and
    // does not work by clearing beZip.
    ASSERT_TRUE(loader.beZip);
    EXPECT_EQ(Text(loader.ReadFile("GameMain")), "return 'loose'");
}

TEST_F(LuaLoaderTest, BundleNamesAreStoredInLowerCaseAndUnloadedOnlyByExactName) {
    WriteLuaBundle({{"GameMain", "return 1"}});
    LuaLoader loader;
    // AddBundle lowers the name before storing it, while UnloadBundle compares the name as given.
    // Callers have to unload with the lower-case spelling.
    loader.AddBundle("Lua.Vexab");
    ASSERT_EQ(loader.zipMap.count("lua.vexab"), 1u);
    EXPECT_EQ(loader.zipMap.count("Lua.Vexab"), 0u);
    EXPECT_TRUE(loader.ReadFile("GameMain"));

    loader.UnloadBundle("Lua.Vexab");
    EXPECT_TRUE(loader.ReadFile("GameMain")) << "the capitalised name must not find the bundle";

    loader.UnloadBundle("lua.vexab");
    // This has to come before the next line and stop the test on failure: operator[] would insert
    // an empty entry for a missing key, and the null check would then pass for the wrong reason.
    ASSERT_EQ(loader.zipMap.count("lua.vexab"), 1u) << "the key stays";
    EXPECT_EQ(loader.zipMap["lua.vexab"].Get(), nullptr);
    EXPECT_FALSE(loader.ReadFile("GameMain"));
    EXPECT_EQ(engine::AssetBundle::FindLoaded("lua.vexab"), nullptr) << "the bundle's name is free again";
}

TEST_F(LuaLoaderTest, AMissingBundleFileIsSilentAndEveryReadFindsNothing) {
    // No bundle is written here. The absent file leaves no entry in zipMap and no error in the
    // log, unlike a file that exists but cannot be opened as a bundle.
    LuaLoader loader;
    loader.AddBundle("lua.vexab");
    EXPECT_TRUE(loader.zipMap.empty());
    EXPECT_FALSE(loader.ReadFile("GameMain"));
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
}

TEST_F(LuaLoaderTest, AFileThatIsNotABundleIsLoggedWithItsName) {
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the loader opens it.
    std::ofstream(PatchDir() + "lua.vexab", std::ios::binary) << "this is not a zip archive";
    LuaLoader loader;
    loader.AddBundle("Lua.vexab");
    // The message keeps the capital letter passed to AddBundle, although the file on disk has the
    // lower-case name.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Can't Find Lua Bundle:Lua.vexab"));
    EXPECT_FALSE(loader.ReadFile("GameMain"));
}

TEST_F(LuaLoaderTest, DisposeClearsTheSearchListAndUnloadsTheBundles) {
    WriteLuaBundle({{"GameMain", "return 1"}});
    LuaLoader loader;
    loader.AddSearchPath(PatchDir() + "lua");
    loader.AddBundle("lua.vexab");
    loader.Dispose();
    EXPECT_TRUE(loader.searchPaths().empty());
    EXPECT_EQ(engine::AssetBundle::FindLoaded("lua.vexab"), nullptr);
    // A disposed loader stays usable: registering the bundle again is enough for reads, with no
    // search path needed in bundle mode.
    loader.AddBundle("lua.vexab");
    EXPECT_TRUE(loader.ReadFile("GameMain")) << "the bundle loads again after disposal";
}

}  // namespace
}  // namespace manager_test
