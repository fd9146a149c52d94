// The "your first game" page, held to what the tools do: `tvpack new` writes the tree the page
// shows, file for file, and packed and run with the real tools it logs the lines the page quotes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"
#include "tools/tvpack/NewGame.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::ReadFileText;
using TvTest::ChildResult;
using TvTest::RunChild;
using TvTest::SourceDir;

std::string Page() {
    return ReadFileText(SourceDir() / "docs/first-game.md");
}

// The lines of the fenced block that follows `marker` in the page.
std::vector<std::string> BlockAfter(const std::string& page, const std::string& marker) {
    std::vector<std::string> lines;
    size_t at = page.find(marker);
    // The first test short-circuits, so the fence is searched for only from a marker that was
    // found. A missing marker or fence gives an empty list.
    if (at == std::string::npos || (at = page.find("```\n", at)) == std::string::npos) {
        return lines;
    }
    // Skips the three backticks and the newline. The second argument is a length, not an end: with
    // fences at 100 and 150 it takes 46 characters from 104.
    std::istringstream in(page.substr(at + 4, page.find("```", at + 4) - at - 4));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Keeps only lines carrying a level prefix, so any other output of the player stays out of the
// comparison with the page.
std::vector<std::string> LogLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("I: ", 0) == 0 || line.rfind("W: ", 0) == 0 || line.rfind("E: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Searching resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again: "a" to "aa" turns "aba" into "aabaa". The pattern must not be empty, or the loop
// would never end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The first search stops at the opening backticks, so a language tag may follow them. The second
// needs the closing fence right after the file's text, so extra lines at the end of the block fail
// too.
TEST(FirstGame, ThePageShowsEveryFileTvpackNewWrites) {
    const std::string page = Page();
    for (const auto& [path, text] : tvpack::StarterFiles()) {
        EXPECT_NE(page.find("`" + path + "`:\n\n```"), std::string::npos) << path << " is not on the page";
        EXPECT_NE(page.find(text + "```"), std::string::npos) << path << " differs from the page";
    }
}

TEST(FirstGame, PackedAndRunItLogsWhatThePageSays) {
    DataTempDir temp;
    const fs::path game = temp.path() / "mygame";
    const fs::path content = temp.path() / "content";
    const fs::path data = temp.path() / "data";
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
    // later steps therefore run even after a failed one.
    const auto run = [&](std::vector<std::string> args, const char* log) {
        ChildResult result = RunChild(args, temp.path() / log, std::chrono::seconds(60));
        EXPECT_TRUE(result.finished && result.exitStatus == 0) << result.output;
        return result;
    };
    // The order matters: the build reads the tree written here, and the player reads the content
    // the build writes.
    run({TV_TVPACK_EXE, "new", game.string()}, "new.log");
    run({TV_TVPACK_EXE, "build", "--src", game.string(), "--out", content.string(), "--build-id", "1",
         "--patch-id", "1"},
        "pack.log");
    const ChildResult played = run({TV_TVSHELL_EXE, "run", "--content", content.string(), "--data-root",
                                    data.string(), "--frames", "60"},
                                   "run.log");
    // The data directory differs from run to run, so its path is swapped for the fixed one the
    // page prints.
    std::vector<std::string> logged = LogLines(played.output);
    for (std::string& line : logged) {
        line = Replace(line, data.string(), "/tmp/mygame-data");
    }
    EXPECT_EQ(logged, BlockAfter(Page(), "and the first run of `tvshell` logs:"));
    // A second tvpack new into the same directory refuses to overwrite it.
    const ChildResult again =
        RunChild({TV_TVPACK_EXE, "new", game.string()}, temp.path() / "again.log", std::chrono::seconds(60));
    // Exactly 1 is expected, which also rules out a killed child, whose status stays -1.
    EXPECT_EQ(again.exitStatus, 1) << again.output;
}

}  // namespace
