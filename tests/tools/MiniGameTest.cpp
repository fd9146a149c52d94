// The mini game of tests/content/minigame, packed with the real tvpack and played twice with the
// real tvshell, as a script author would: the first start extracts and sets a high score, the
// second skips the extraction and finds that score again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::ReadFileText;
using TvTest::ChildResult;
using TvTest::LinesStartingWith;
using TvTest::RunChild;
using TvTest::SourceDir;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The score and best of the game's last line, "minigame: finished, score N, best M".
bool FinalScore(const std::string& output, int& score, int& best) {
    static const std::regex line(R"(I: minigame: finished, score (\d+), best (\d+))");
    std::smatch match;
    if (!std::regex_search(output, match, line)) {
        return false;
    }
    score = std::stoi(match[1]);
    best = std::stoi(match[2]);
    return true;
}

struct Platform {
    const char* name;
    const char* startLine;  // what the scripts see of it
};

void PrintTo(const Platform& platform, std::ostream* out) {
    *out << platform.name;
}

class MiniGame : public ::testing::TestWithParam<Platform> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp.path().empty());
        content = temp.path() / "content";
        dataRoot = temp.path() / "data";
        const ChildResult pack =
            RunChild({TV_TVPACK_EXE, "build", "--src", (SourceDir() / "tests/content/minigame").string(),
                      "--out", content.string(), "--build-id", "3", "--patch-id", "1"},
                     temp.path() / "pack.log", std::chrono::seconds(60));
        ASSERT_TRUE(pack.finished) << pack.output;
        ASSERT_EQ(pack.exitStatus, 0) << pack.output;
    }

    ChildResult Play(int run) {
        const ChildResult played =
            RunChild({TV_TVSHELL_EXE, "run", "--content", content.string(), "--data-root", dataRoot.string(),
                      "--frames", "300", "--platform", GetParam().name},
                     temp.path() / ("run" + std::to_string(run) + ".log"), std::chrono::seconds(60));
        EXPECT_TRUE(played.finished) << "run " << run << " did not end in time:\n" << played.output;
        EXPECT_EQ(played.exitStatus, 0) << played.output;
        EXPECT_EQ(LinesStartingWith(played.output, "E: "), std::vector<std::string>{}) << played.output;
        EXPECT_EQ(LinesStartingWith(played.output, "W: "), std::vector<std::string>{}) << played.output;
        return played;
    }

    DataTempDir temp;
    fs::path content;
    fs::path dataRoot;
};

TEST_P(MiniGame, PlaysTwiceAndKeepsTheHighScore) {
    const ChildResult first = Play(1);
    EXPECT_TRUE(Contains(first.output, "I: md5不相同")) << "the first start extracts the pack";
    EXPECT_TRUE(Contains(first.output, GetParam().startLine)) << first.output;
    // Each step of the game, in the order it logs them: the config through a URL fetch, the
    // bundle's templates and atlas, the HUD's behaviour, the click on Start by a simulated mouse,
    // the arrow key and the space bar, then the protobuf record of the round.
    const std::vector<std::string> steps = {
        "minigame: config 'Collect the stars': 8 stars, 6 s",
        "minigame: assets: NodeTemplateAsset: hud, NodeTemplateAsset: star, player sprite Sprite: player",
        "minigame: loading end: run 1, best so far 0",
        "minigame: spawned 8 stars under Field (sprite Sprite: star)",
        "minigame: hud awake: 'Score: 0'",
        "minigame: clicked BtnStart",
        "minigame: round starts",
        "minigame: autoplay: steered right",
        "minigame: paused at frame",
        "minigame: resumed at frame",
        "minigame: time 100%",
        "minigame: round over (time)",
        "minigame: result record:",
    };
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = first.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << first.output;
        at = found + step.size();
    }
    int score1 = 0;
    int best1 = 0;
    ASSERT_TRUE(FinalScore(first.output, score1, best1)) << first.output;
    EXPECT_GT(score1, 0);
    EXPECT_EQ(best1, score1);
    EXPECT_EQ(LinesStartingWith(first.output, "I: minigame: star ").size(), static_cast<std::size_t>(score1));
    EXPECT_TRUE(fs::exists(dataRoot / "PlayerPrefs.json"));

    const ChildResult second = Play(2);
    EXPECT_TRUE(Contains(second.output, "I: md5相同")) << second.output;
    EXPECT_FALSE(Contains(second.output, "md5不相同")) << "the second start must skip the extraction";
    EXPECT_TRUE(Contains(second.output, "minigame: loading end: run 2, best so far " + std::to_string(best1)))
        << second.output;
    int score2 = 0;
    int best2 = 0;
    ASSERT_TRUE(FinalScore(second.output, score2, best2)) << second.output;
    // The second run's dot is slower, so the first run's score stays the best.
    EXPECT_LT(score2, score1);
    EXPECT_EQ(best2, best1);
}

INSTANTIATE_TEST_SUITE_P(Platforms, MiniGame,
                         ::testing::Values(Platform{"desktop", "minigame: start (platform 0, mobile false)"},
                                           Platform{"android", "minigame: start (platform 3, mobile true)"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
