// The player's drawing end to end: PNG frames of the chosen screen size, the clear message when
// EGL is missing, and --no-render running without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::WriteFile;

// A game that logs one line and ends.
fs::path PackGame(const DataTempDir& temp) {
    // One Lua file is the whole source tree; its printed "up" later proves that the script ran.
    WriteFile(temp.path() / "src/lua/GameMain.lua",
              "GameMain = {}\nfunction GameMain.main() print('up') end\n");
    const auto pack = TvTest::RunChild({TV_TVPACK_EXE, "build", "--src", (temp.path() / "src").string(),
                                        "--out", (temp.path() / "out").string()},
                                       temp.path() / "pack.txt", std::chrono::seconds(60));
    // A failed pack is recorded, but the path is still returned and the calling test goes on.
    EXPECT_EQ(pack.exitStatus, 0) << pack.output;
    return temp.path() / "out";
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20. Zeroed first, so an unreadable file gives 0x0 and fails
    // the comparison.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto be = [&](int at) {
        // PNG stores integers with the high byte first: 00 00 00 30 in hex is 48. The bytes are
        // unsigned, so values from 0x80 up are not sign-extended.
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be(16), be(20)};
}

// With 7 frames and every third written, 3 and 6 must exist. The check for 7 shows that the last
// frame gets no picture of its own when it is not a multiple of 3.
TEST(PlayerFrames, EveryNthFrameIsWrittenAsNumberedPngOfTheScreenSize) {
    DataTempDir temp;
    const fs::path content = PackGame(temp);
    const fs::path frames = temp.path() / "frames";
    const auto played = TvTest::RunChild(
        {TV_TVSHELL_EXE, "run", "--content", content.string(), "--data-root", (temp.path() / "data").string(),
         "--frames", "7", "--screen", "48x80", "--frames-out", frames.string(), "--frame-every", "3"},
        temp.path() / "play.txt", std::chrono::seconds(60));
    ASSERT_EQ(played.exitStatus, 0) << played.output;
    EXPECT_TRUE(fs::exists(frames / "frame-000003.png"));
    EXPECT_TRUE(fs::exists(frames / "frame-000006.png"));
    EXPECT_FALSE(fs::exists(frames / "frame-000007.png"));
    EXPECT_EQ(PngSize(frames / "frame-000006.png"), std::make_pair(48, 80));
    EXPECT_NE(played.output.find("I: Frame 3 written to " + (frames / "frame-000003.png").string()),
              std::string::npos)
        << played.output;
}

TEST(PlayerFrames, WithoutEglThePlayerSaysWhatIsMissingUnlessNoRender) {
    DataTempDir temp;
    const fs::path content = PackGame(temp);
    // Mesa finds no driver there, so EGL cannot initialise.
    const std::vector<std::string> player = {"/usr/bin/env", "LIBGL_DRIVERS_PATH=/nonexistent",
                                             TV_TVSHELL_EXE, "run",
                                             "--content",    content.string(),
                                             "--data-root",  (temp.path() / "data").string(),
                                             "--frames",     "60"};
    // Going through env sets the variable for this child only and leaves the test's own
    // environment alone. env then replaces itself with the player, so the exit status and a kill
    // at the deadline are the player's own.
    const auto failed = TvTest::RunChild(player, temp.path() / "fail.txt", std::chrono::seconds(60));
    EXPECT_EQ(failed.exitStatus, 1) << failed.output;
    // The message must name the cause, the package to install and the switch that avoids drawing.
    EXPECT_NE(failed.output.find("EGL could not be initialised"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("libegl-mesa0"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("--no-render"), std::string::npos) << failed.output;
    // The copy keeps the unusable driver path, so the added switch is the only difference between
    // the failing command and the one that must succeed.
    auto bare = player;
    bare.push_back("--no-render");
    const auto played = TvTest::RunChild(bare, temp.path() / "bare.txt", std::chrono::seconds(60));
    EXPECT_EQ(played.exitStatus, 0) << played.output;
    // Exit status 0 alone would not show that the game's script was reached.
    EXPECT_NE(played.output.find("I: up"), std::string::npos) << played.output;
}

}  // namespace
