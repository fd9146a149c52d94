// The player's script watchdog end to end: a game whose entry function never returns is stopped
// with a Lua error naming the script and line, and the player runs its frames to the end.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::WriteFile;

TEST(ScriptTimeoutTest, AnEntryFunctionThatNeverReturnsIsStopped) {
    DataTempDir temp;
    WriteFile(temp.path() / "src/lua/GameMain.lua",
              "GameMain = {}\nfunction GameMain.main()\n  print('spinning')\n  local x = 0\n"
              "  while true do x = x + 1 end\nend\n");
    const auto pack = TvTest::RunChild({TV_TVPACK_EXE, "build", "--src", (temp.path() / "src").string(),
                                        "--out", (temp.path() / "out").string()},
                                       temp.path() / "pack.txt", std::chrono::seconds(60));
    ASSERT_EQ(pack.exitStatus, 0) << pack.output;
    const auto played =
        TvTest::RunChild({TV_TVSHELL_EXE, "run", "--content", (temp.path() / "out").string(), "--data-root",
                          (temp.path() / "data").string(), "--frames", "40", "--script-timeout", "0.3"},
                         temp.path() / "play.txt", std::chrono::seconds(60));
    ASSERT_TRUE(played.finished) << played.output;
    EXPECT_EQ(played.exitStatus, 0) << played.output;
    EXPECT_NE(played.output.find("I: spinning"), std::string::npos) << played.output;
    EXPECT_NE(
        played.output.find("E: Lua error: GameMain.lua:5: script timeout: a call from the engine ran longer "
                           "than 0.3 s"),
        std::string::npos)
        << played.output;
}

}  // namespace
