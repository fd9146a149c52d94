/*
 * Runs PlayerPrefs against real files in a temporary directory, with Runtime::Reset playing the
 * part of a process restart. The fixture points the platform's data path at that directory. Tests
 * fill the store through the setters and Save, or write raw text into the file, then restart so
 * that the next access has to read from disk. They cover round trips, values of different kinds,
 * rejected files, damaged single entries and saves that write nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"

namespace engine {
namespace {

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The current platform is shared by the whole process, so it is copied before the first
        // change and put back in TearDown.
        saved_ = Platform::Current();
        std::random_device random;
        // The random suffix keeps test processes that run at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() / ("tv_prefs_" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        UseDirectory(dir_.string());
    }
    void TearDown() override {
        Runtime::Reset();
        Platform::SetCurrent(saved_);
        std::error_code ignored;
        // The overload with an error code reports a failure there instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dir_, ignored);
    }

    // Changes only the data path of the current platform. The reset then drops what was read from
    // the previous directory, so the next access uses the new one.
    static void UseDirectory(const std::string& directory) {
        Platform platform = Platform::Current();
        platform.persistentDataPath = directory;
        Platform::SetCurrent(platform);
        Runtime::Reset();
    }
    // What a new process would read.
    static void Restart() { Runtime::Reset(); }

    void WriteFile(const std::string& text) const {
        // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is
        // flushed and closed by the end of the statement, before PlayerPrefs can read it.
        std::ofstream(dir_ / PlayerPrefs::kFileName, std::ios::binary) << text;
    }
    std::string ReadFile() const {
        std::ifstream in(dir_ / PlayerPrefs::kFileName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
    Platform saved_;
};

TEST_F(PlayerPrefsTest, SavedValuesSurviveARestartUnsavedOnesDoNot) {
    PlayerPrefs::SetInt("level", -7);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("name", "Zoë \"the\" hero");
    ASSERT_TRUE(PlayerPrefs::Save());
    // Set after the save, so it exists in memory only and is lost with the restart.
    PlayerPrefs::SetInt("later", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), -7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoë \"the\" hero");
    EXPECT_FALSE(PlayerPrefs::HasKey("later"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "PlayerPrefs.json.tmp"))
        << "the temporary file is renamed away";

    // Deletions reach the file through Save as well. Removing one key must leave the others, so
    // volume is still there until DeleteAll.
    PlayerPrefs::DeleteKey("level");
    PlayerPrefs::Save();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
}

TEST_F(PlayerPrefsTest, KindsAreKeptApart) {
    PlayerPrefs::SetInt("key", 3);
    // Kinds are not converted: the stored int 3 read as a float gives the caller's default 9.5,
    // not 3.0.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("key", 9.5f), 9.5f);
    EXPECT_EQ(PlayerPrefs::GetString("key", "none"), "none");
    // A key holds one kind at a time. Storing text replaces the int, so GetInt falls back to -1.
    PlayerPrefs::SetString("key", "text");
    EXPECT_EQ(PlayerPrefs::GetInt("key", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("key"), "text");
}

TEST_F(PlayerPrefsTest, BadFilesWarnAndStartEmpty) {
    const std::string good = R"({"format": "tv-playerprefs", "version": 1, "values": {"a": {"int": 1}}})";
    struct Case {
        const char* label;
        // A std::string because the binary case contains a NUL byte, where a C string would end.
        // Its length of 6 is passed explicitly for the same reason.
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "{\"format\": "},
        {"binary", std::string("\x89PNG\0\1", 6)},
        {"other format", R"({"format": "other", "version": 1, "values": {}})"},
        {"newer version", R"({"format": "tv-playerprefs", "version": 2, "values": {"a": {"int": 1}}})"},
        {"values not an object", R"({"format": "tv-playerprefs", "version": 1, "values": []})"},
        {"an array", "[1, 2]"},
        // Shapes that used to raise the JSON library's type error into the calling script.
        {"format not a text", R"({"format": 1, "version": 1, "values": {}})"},
        {"version not a number", R"({"format": "tv-playerprefs", "version": "1", "values": {}})"},
        {"nested 10^5 deep", R"({"format": "tv-playerprefs", "values": )" + std::string(100000, '[')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(c.text);
        Restart();
        // The file is read on first access, not during the reset, so a capture opened here still
        // sees the warning that HasKey causes.
        ScopedLogCapture log;
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        ASSERT_EQ(log->Messages(LogLevel::Warning).size(), 1u);
        // The warning must not quote the whole file: the deeply nested case is over 100,000
        // characters long.
        EXPECT_LT(log->Messages(LogLevel::Warning)[0].size(), 400u);
        EXPECT_FALSE(std::filesystem::exists(dir_ / PlayerPrefs::kFileName));
        // Each round compares the copy with its own text, so a newer bad file has to replace the
        // one set aside before it.
        std::ifstream aside(dir_ / (std::string(PlayerPrefs::kFileName) + ".bad"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.text)
            << "the bad file is kept aside";
        // A rejected file must not block the store: new values can be set and saved at once.
        PlayerPrefs::SetInt("b", 2);
        EXPECT_TRUE(PlayerPrefs::Save());
    }
    // The same kind of file without a defect loads normally, even after all the rejected ones.
    WriteFile(good);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, DamagedEntriesAreSkippedAlone) {
    // Each bad entry fails in its own way: 99999999999 is beyond the 32-bit maximum of 2147483647,
    // "5" is text, "two" holds two kinds and "odd" is not an object. No restart is needed, as
    // nothing has been read since SetUp.
    WriteFile(R"({"format": "tv-playerprefs", "version": 1, "values": {
        "ok": {"int": 5}, "huge": {"int": 99999999999}, "wrong": {"int": "5"},
        "two": {"int": 1, "float": 2}, "odd": 3, "name": {"string": "x"}}})");
    ScopedLogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("ok"), 5);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "x");
    for (const char* key : {"huge", "wrong", "two", "odd"}) {
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    }
    EXPECT_EQ(log->Messages(LogLevel::Warning).size(), 4u);
}

TEST_F(PlayerPrefsTest, NoDataDirectoryKeepsValuesInMemory) {
    UseDirectory("");
    ScopedLogCapture log;
    PlayerPrefs::SetInt("x", 1);
    // Save reports the failure through its result and a single logged error, and the value stays
    // readable.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
    EXPECT_EQ(log->Messages(LogLevel::Error).size(), 1u);
}

TEST_F(PlayerPrefsTest, SaveCreatesTheDirectoryAndSkipsUnchangedStores) {
    UseDirectory((dir_ / "nested" / "data").string());
    // With nothing to write, Save succeeds without creating even the first missing directory
    // level.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nested")) << "nothing changed, nothing written";
    PlayerPrefs::SetInt("x", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "nested" / "data" / PlayerPrefs::kFileName));
}

}  // namespace
}  // namespace engine
