// The kit tour of tests/content/kitgame, packed with the real tvpack and played headless with
// the real tvshell, drawing: a second game written from the kit's documentation alone, whose log
// says what each component did (cutscene, curve flight, dressed character, spring bones, clip
// events, rim flash, tweens, recycling list, gyroscope rig, screenshot, blurred pause).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvTest::ChildResult;
using TvTest::RunChild;
using TvTest::SourceDir;

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

// Width and height from a PNG's header; 0, 0 when the file is not a PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N') {
        return {0, 0};
    }
    const auto be = [&](int at) {
        return static_cast<std::uint32_t>(header[at]) << 24 |
               static_cast<std::uint32_t>(header[at + 1]) << 16 |
               static_cast<std::uint32_t>(header[at + 2]) << 8 | header[at + 3];
    };
    return {be(16), be(20)};
}

TEST(KitGame, PlaysEveryComponentOfTheKitFromItsDocumentation) {
    DataTempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path content = temp.path() / "content";
    // A phone's data directory lies four levels below the shared storage whose DCIM/Camera is the
    // gallery.
    const fs::path storage = temp.path() / "storage";
    const fs::path dataRoot = storage / "Android/data/com.tavrekosh.kit/files";
    const fs::path gallery = storage / "DCIM/Camera";
    const fs::path frames = temp.path() / "frames";
    fs::create_directories(dataRoot);
    fs::create_directories(gallery);

    const ChildResult pack =
        RunChild({TV_TVPACK_EXE, "build", "--src", (SourceDir() / "tests/content/kitgame").string(), "--out",
                  content.string(), "--build-id", "1", "--patch-id", "1"},
                 temp.path() / "pack.log", std::chrono::seconds(60));
    ASSERT_TRUE(pack.finished) << pack.output;
    ASSERT_EQ(pack.exitStatus, 0) << pack.output;

    const ChildResult run = RunChild(
        {TV_TVSHELL_EXE, "run", "--content", content.string(), "--data-root", dataRoot.string(), "--frames",
         "270", "--screen", "180x320", "--frames-out", frames.string(), "--frame-every", "60"},
        temp.path() / "run.log", std::chrono::seconds(120));
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(Lines(run.output, "E: "), std::vector<std::string>{}) << run.output;
    // The one warning is the cutscene's own: an action whose curve number is no integer.
    EXPECT_EQ(Lines(run.output, "W: "),
              std::vector<std::string>{
                  "W: Cutscene action \"bad\": curve number \"one\" is not an integer; skipped"})
        << run.output;

    const std::vector<std::string> steps = {
        "kit: kid dressed: 2 sub-meshes, 8 bones, 2 materials",
        "kit: wand mounted under HandR",
        "kit: cutscene: 8 actions over 2.5 s",
        "kit: msg CUTSCENE_START - (timeScale 1.00)",
        // The talk line arrives trimmed.
        "kit: msg CUTSCENE_TALK 'Welcome to the kit' (timeScale 1.00)",
        "kit: msg CUTSCENE_SOUND 'whoosh' (timeScale 1.00)",
        "kit: anim event wave_top (1)",
        "kit: msg INTRO_HALF - (timeScale 0.50)",
        "kit: anim event wave_top (2)",
        // The end restores the time scale of the start; the camera ends its flight at the last
        // point, and the marker hidden and shown again is back on.
        "kit: msg CUTSCENE_END - (timeScale 1.00)",
        "camera at (1.20, 1.30, -2.60), timeScale 1.00, marker true",
        "kit: rim flash: width 0.70",
        "kit: rim flash over: width 0.00",
        "kit: list: 7 rows pooled for 40 outfits, first shows 1",
        "kit: list scrolled to the end: last bound 40",
        "kit: score 250, banner at x 0",
        "kit: turntable yaw 19.2 (max 20)",
        "kit: screenshot: saved",
        "kit: paused: blur 1.50, temporaries 0",
        "kit: done:",
    };
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = run.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << run.output;
        at = found + step.size();
    }
    const auto tip = run.output.find("kit: ponytail tip moved ");
    ASSERT_NE(tip, std::string::npos) << run.output;
    EXPECT_GT(std::stod(run.output.substr(tip + 24)), 0.01) << "the spring bones swing";

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(gallery)) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u) << "one picture, no partial file beside it";
    EXPECT_EQ(shots[0].filename().string().rfind("FM", 0), 0u) << shots[0];
    EXPECT_EQ(PngSize(shots[0]), (std::pair<std::uint32_t, std::uint32_t>{1152, 2048}));
    EXPECT_EQ(PngSize(frames / "frame-000240.png"), (std::pair<std::uint32_t, std::uint32_t>{180, 320}));
}

}  // namespace
