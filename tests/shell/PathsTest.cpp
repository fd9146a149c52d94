/*
 * Pins down the directory and URL strings the shell derives from the current platform. UsePlatform
 * installs a platform rooted in the fixture's temporary directory, after which RuntimeEnv and
 * AppConst are read back. The two differ in timing: RuntimeEnv's patch path follows the patch root
 * and app name on each read, while AppConst keeps the values from its initialization.
 */
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"

namespace TvFramework {
namespace {

using engine::PlatformKind;

class PathsTest : public testing::PlatformFixture {};

struct PathCase {
    PlatformKind kind;
    const char* dataPath;      // relative to the fixture root
    const char* contentAsync;  // "{app}" stands for the application data path
    const char* contentDirect;
};

TEST_F(PathsTest, RootsPerPlatform) {
    const PathCase cases[] = {
        {PlatformKind::Desktop, "/persistent/Game/", "file://{app}/StreamingAssets/",
         "{app}/StreamingAssets/"},
        {PlatformKind::WindowsEditor, "/persistent/Game/", "file://{app}/StreamingAssets/",
         "{app}/StreamingAssets/"},
        {PlatformKind::MacEditor, "/Game/", "file://{app}/StreamingAssets/", "{app}/StreamingAssets/"},
        {PlatformKind::Android, "/persistent/Game/", "jar:file://{app}!/assets/",
         "jar:file://{app}!/assets/"},
        {PlatformKind::IOS, "/persistent/Game/", "file://{app}/Raw/", "file://{app}/Raw/"},
    };
    // Replaces the placeholder with the path UsePlatform sets as dataPath. Text without a
    // placeholder comes back unchanged.
    auto expand = [&](std::string text) {
        auto at = text.find("{app}");
        if (at != std::string::npos) {
            text.replace(at, 5, root / "app");
        }
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::PlatformKindName(c.kind));
        UsePlatform(c.kind);
        // In the MacEditor row the data path sits directly under the root, not under "persistent".
        EXPECT_EQ(RuntimeEnv::DataPath(), root.path() + c.dataPath);
        // No patch root is set here, so both paths coincide.
        EXPECT_EQ(RuntimeEnv::PatchDataPath(), RuntimeEnv::DataPath());
        EXPECT_EQ(RuntimeEnv::AppContentPath(true), expand(c.contentAsync));
        EXPECT_EQ(RuntimeEnv::AppContentPath(false), expand(c.contentDirect));
    }
}

TEST_F(PathsTest, PatchDataPathFollowsThePatchRootOnEveryRead) {
    UsePlatform(PlatformKind::Android);
    RuntimeEnv::patchRoot = "12/";
    EXPECT_EQ(RuntimeEnv::DataPath(), root / "persistent/Game/");
    EXPECT_EQ(RuntimeEnv::PatchDataPath(), root / "persistent/Game/12/");
    // Renaming the app moves the data directory from Game to Other, and the patch root "12/" is
    // still appended.
    RuntimeEnv::SetAppName("Other");
    EXPECT_EQ(RuntimeEnv::PatchDataPath(), root / "persistent/Other/12/");
}

TEST_F(PathsTest, AppConstIsComputedOnceBeforeThePatchRoot) {
    // Has to precede the assignment below: ReleasePathRoot is expected to stay the bare data path,
    // without "12/".
    AppConst::EnsureInitialized();
    RuntimeEnv::patchRoot = "12/";
    const std::string data = RuntimeEnv::DataPath();
    EXPECT_EQ(AppConst::ReleasePathRoot(), data);
    EXPECT_EQ(AppConst::PatchTempPath(), data + "_patchs/");
    EXPECT_EQ(AppConst::PatchRecordFile(), data + "patch_info.r");
    EXPECT_EQ(AppConst::ReleaseResourcePath(), data + "Builds/");
    EXPECT_EQ(AppConst::GameRoot(), root / "app/Game/");
    EXPECT_EQ(AppConst::GameLuaRoot(), root / "app/Game/Lua/");
    EXPECT_EQ(AppConst::EditorBuildResourcePath(), root / "app/Game/Res/Builds/");
    EXPECT_EQ(AppConst::PublishPathRoot(), root / "app/PublishAssets/");
    EXPECT_EQ(AppConst::TvFrameworkLuaRoot(), root / "app/TvFramework/Lua/");
    // The packaged content path has no separator of its own and gets none.
    EXPECT_EQ(AppConst::PublishResourcePath(), root / "app/StreamingAssetsBuilds/");
}

TEST_F(PathsTest, SwitchesAndNamesOfADeviceBuild) {
    EXPECT_EQ(RuntimeEnv::AppName(), "Game");
    EXPECT_FALSE(RuntimeEnv::IsEditorMode());
    EXPECT_FALSE(RuntimeEnv::IsSimulateAsset());
    EXPECT_FALSE(AppConst::LuaByteMode);
    EXPECT_TRUE(AppConst::LuaBundleMode);
    EXPECT_EQ(AppConst::GameFrameRate, 30);
    // Compares characters; EXPECT_EQ on C strings would compare addresses.
    EXPECT_STREQ(AppConst::LuaBundleName, "lua.vexab");
    EXPECT_EQ(AppConst::PatchFileName(), "patch_info.json");
}

}  // namespace
}  // namespace TvFramework
