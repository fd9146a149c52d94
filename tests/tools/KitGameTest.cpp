// The kit tour of tests/content/kitgame, packed with the real tvpack and played headless with
// the real tvshell, drawing: a second game written from the kit's documentation alone, whose log
// says what each component did (cutscenes authored and built in Lua, curve flight, motion blur,
// a dressed character, spring bones, clip events, rim flash, tweens, a recycling list clicked
// through the event system, the director camera, the gyroscope rig, a screenshot, a blurred pause,
// a scrolling texture, a lightmapped template and a paint board).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/ImageCodec.h"
#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvTest::ChildResult;
using TvTest::LinesStartingWith;
using TvTest::RunChild;
using TvTest::SourceDir;

engine::DecodedImage ReadPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    engine::DecodedImage image;
    std::string error;
    EXPECT_TRUE(engine::ImageCodec::Decode(bytes, image, error)) << path << ": " << error;
    return image;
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
         "600", "--screen", "180x320", "--frames-out", frames.string(), "--frame-every", "30"},
        temp.path() / "run.log", std::chrono::seconds(120));
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(LinesStartingWith(run.output, "E: "), std::vector<std::string>{}) << run.output;
    // The one warning is the cutscene's own: an action whose curve number is no integer.
    EXPECT_EQ(LinesStartingWith(run.output, "W: "),
              std::vector<std::string>{
                  "W: Cutscene action \"bad\": curve number \"one\" is not an integer; skipped"})
        << run.output;

    const std::vector<std::string> steps = {
        "kit: kid dressed: 2 sub-meshes, 8 bones, 2 materials",
        "kit: wand mounted under HandR",
        "kit: cutscene: 8 actions over 2.5 s",
        "kit: msg CUTSCENE_START - (timeScale 1.00)",
        // The talk line arrives trimmed, and types itself out on the label.
        "kit: msg CUTSCENE_TALK 'Welcome to the kit' (timeScale 1.00)",
        "kit: camera flying: (-1.45, 1.54, -3.21), motion blur true x12 at 0.15",
        "kit: msg CUTSCENE_SOUND 'whoosh' (timeScale 1.00)",
        "kit: anim event wave_top (1)",
        "kit: talk so far 'Welcome to t', typing true",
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
        "kit: clicked Outfit 38 (1 clicks)",
        // The group's active switch reports false before the clicked one reports true.
        "kit: options: sound true, sound false, music true; music on true; 2 tweens in the group, power 0.75 "
        "at "
        "scale 2.0; stars 2 shown, S3 false",
        "kit: bird at (1.20, 1.30, -2.60)",
        "kit: score 250, banner at x 0",
        "kit: director: 5 cuts, View1 true, too close false, fov 30",
        "kit: turntable yaw 19.2 (max 20)",
        "kit: screenshot: saved",
        "kit: paused: blur 1.50, temporaries 0",
        // A cutscene built in Lua, without start and end messages: the animator's parameters are
        // set and the kid, resting, sends no more clip events.
        "kit: msg CUTSCENE_TALK 'Bye!' (timeScale 1.00)",
        "kit: outro: State 1, SubState 2, 0 animation events while resting, talk 'Bye!'",
        // Undressed and recombined, the ponytail taken off with its bones, hidden and shown.
        "kit: vest off: 1 sub-meshes, 1 materials",
        "kit: ponytail off: tail false, face nil",
        "kit: hidden: body false, wand false",
        "kit: turntable looks left: yaw -19.9",
        "kit: sign lightmap 0, scale-offset (1.0, 1.0, 0.0, 0.0), autoSet true",
        "kit: belt offset 9.",
        // Mouse drags reach the canvas where they were made: the second stroke's blue over the
        // crossing at the centre, the cleared white in a corner.
        "kit: paint: 576x1024 canvas, centre (0.1, 0.2, 0.9), corner (1.0, 1.0, 1.0)",
        "kit: done:",
    };
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = run.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << run.output;
        at = found + step.size();
    }
    EXPECT_EQ(LinesStartingWith(run.output, "I: kit: msg CUTSCENE_START").size(), 1u)
        << "the Lua cutscene sends none";
    const auto tip = run.output.find("kit: ponytail tip moved ");
    ASSERT_NE(tip, std::string::npos) << run.output;
    EXPECT_GT(std::stod(run.output.substr(tip + 24)), 0.01) << "the spring bones swing";

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(gallery)) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u) << "one picture, no partial file beside it";
    EXPECT_EQ(shots[0].filename().string().rfind("FM", 0), 0u) << shots[0];
    const engine::DecodedImage shot = ReadPng(shots[0]);
    ASSERT_EQ(shot.width, 1152);
    ASSERT_EQ(shot.height, 2048);
    // The watermark's opaque rows (2..5 from its top) are copied into the top-left corner; its
    // half-transparent rows leave the camera's background.
    const auto pixel = [&](int x, int rowFromTop) {
        return shot.pixels[static_cast<std::size_t>((2047 - rowFromTop) * 1152 + x)];
    };
    EXPECT_EQ(pixel(0, 2), engine::Color32(255, 140, 0, 255));
    EXPECT_EQ(pixel(15, 5), engine::Color32(255, 140, 0, 255));
    EXPECT_EQ(pixel(0, 1), pixel(40, 40)) << "background";
    EXPECT_EQ(pixel(16, 3), pixel(40, 40)) << "background";
    EXPECT_EQ(ReadPng(frames / "frame-000330.png").width, 180);
}

}  // namespace
