// The player killed at random moments of the content extraction, 50 times, with the package
// switched back to the version extracted before: each next start must repair the data directory
// to exactly that version, and nothing may land outside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/DataPack.h"
#include "tests/shell/DataTempDir.h"
#include "tests/tools/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::DataPack;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::ReadFileText;
using TvFramework::testing::WriteFile;

constexpr int kFiles = 300;

// Spreads the files over seven directories: file 9 becomes d2/f9.txt.
std::string Name(int file) {
    return "d" + std::to_string(file % 7) + "/f" + std::to_string(file) + ".txt";
}

// The text names both version and file, so a truncated file, or one with another file's text,
// equals neither version. Version 1 of file 9 is "v1:9;" 200 times, 1000 characters.
std::string Content(int version, int file) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "v" + std::to_string(version) + ":" + std::to_string(file) + ";";
    }
    return text;
}

// Holds two packs with the same file names but different texts and digests. Both are played into
// one data directory, so what an interrupted run leaves behind is what the next run starts from.
class ExtractionKillTest : public ::testing::Test {
  protected:
    fs::path Content(int version) const { return temp.path() / ("content" + std::to_string(version)); }
    fs::path GameDir() const { return temp.path() / "data" / "Game"; }

    void SetUp() override {
        for (int version : {1, 2}) {
            std::vector<DataPack::Entry> entries;
            for (int i = 0; i < kFiles; ++i) {
                // The leading :: is needed because the fixture's own Content(version), which
                // returns a path, hides the free function.
                const std::string text = ::Content(version, i);
                entries.push_back({Name(i), {text.begin(), text.end()}});
            }
            const std::vector<uint8_t> pack = DataPack::Encode(entries);
            WriteFile(Content(version) / "data.tavrekosh", std::string(pack.begin(), pack.end()));
            WriteFile(Content(version) / "fileInfoMD5.tavrekoshinfo", "digest-v" + std::to_string(version));
        }
    }

    TvTest::ChildResult Play(int version, std::chrono::microseconds deadline) {
        return TvTest::RunChild({TV_TVSHELL_EXE, "run", "--content", Content(version).string(), "--data-root",
                                 (temp.path() / "data").string(), "--frames", "60"},
                                temp.path() / "output.txt", deadline);
    }

    // The version every file of the data directory holds, or what was found instead.
    std::string Version() const {
        // Indexed by version, so slot 0 stays unused. A file that matches neither text is counted
        // nowhere: "mixed: 120 v1, 179 v2" means that one of the 300 is damaged.
        int counts[3] = {0, 0, 0};
        for (int i = 0; i < kFiles; ++i) {
            const std::string text = ReadFileText(GameDir() / Name(i));
            for (int version : {1, 2}) {
                counts[version] += text == ::Content(version, i) ? 1 : 0;
            }
        }
        for (int version : {1, 2}) {
            if (counts[version] == kFiles) {
                return "v" + std::to_string(version);
            }
        }
        return "mixed: " + std::to_string(counts[1]) + " v1, " + std::to_string(counts[2]) + " v2";
    }

    DataTempDir temp = DataTempDir::InMemory();
};

TEST_F(ExtractionKillTest, EveryKilledExtractionIsRepairedByTheNextStart) {
    using std::chrono::microseconds;
    // Times a whole undisturbed run, start-up and frames included, to set the range the kill
    // delays are drawn from.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Play(1, std::chrono::seconds(60)).finished);
    const auto full = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(Version(), "v1");

    // The fixed seed repeats the generator's sequence, but the delays still scale with the time
    // measured above.
    std::mt19937 random(2024);
    std::uniform_int_distribution<long> delay(0, full.count());
    // The version the data directory was last verified to hold; 3 - good is the other one.
    int good = 1;
    int interrupted = 0;
    for (int round = 0; round < 50; ++round) {
        const int other = 3 - good;
        const TvTest::ChildResult killed = Play(other, microseconds(delay(random)));
        // A run that beats its deadline is no failure, it just does not count as interrupted.
        interrupted += killed.finished ? 0 : 1;
        // Back to the package whose digest may still be on disk: only a full extraction may
        // make the files agree with it.
        const int repair = round % 2 == 0 ? good : other;
        // Even rounds return to the version held before the kill, odd rounds complete the
        // interrupted one. From good = 1, round 0 interrupts 2 and repairs to 1, round 1
        // interrupts 2 and completes it, round 2 interrupts 1 and repairs to 2, and round 3
        // interrupts 1 and completes it.
        const TvTest::ChildResult repaired = Play(repair, std::chrono::seconds(60));
        ASSERT_TRUE(repaired.finished) << repaired.output;
        ASSERT_EQ(Version(), "v" + std::to_string(repair)) << "round " << round << "\n" << repaired.output;
        EXPECT_EQ(ReadFileText(GameDir() / "fileInfoMD5.tavrekoshinfo"), "digest-v" + std::to_string(repair));
        good = repair;
        for (const auto& entry : fs::directory_iterator(temp.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "data" || name == "content1" || name == "content2" || name == "output.txt")
                << name;
        }
    }
    // Without this the test could pass with every run finishing before its kill; at least 11 of
    // the 50 must be cut short.
    EXPECT_GT(interrupted, 10) << "the kills should mostly land inside the run";
}

}  // namespace
