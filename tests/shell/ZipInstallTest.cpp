#include "shell/ZipInstall.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "shell/ZIP2.h"
#include "tests/shell/DataTempDir.h"

namespace TvFramework {
namespace {

namespace fs = std::filesystem;
using testing::DataTempDir;
using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::WriteFile;

// Content that deflates but still takes some reading: every file of one version differs.
std::string Content(const std::string& version, int file, size_t size) {
    std::string text;
    std::mt19937 random(static_cast<unsigned>(file * 7919 + version.size()));
    while (text.size() < size) {
        text += version + ":" + std::to_string(file) + ":" + std::to_string(random() % 1000) + "\n";
    }
    return text;
}

std::string Name(int file) {
    return "d" + std::to_string(file % 7) + "/f" + std::to_string(file) + ".txt";
}

void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

class ZipInstallTest : public ::testing::Test {
  protected:
    std::string at(const std::string& relative) const { return temp.dir() + relative; }

    // The installed version "v1" in dest/, and a patch archive of `files` files of version "v2".
    void Prepare(int files, size_t size) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < files; ++i) {
            entries.emplace_back(Name(i), Content("v2", i, size));
        }
        WriteArchive(at("patch.zip"), entries);
        files_ = files;
        size_ = size;
        ResetTarget();
    }
    void ResetTarget() {
        fs::remove_all(at("dest"));
        for (int i = 0; i < files_; ++i) {
            WriteFile(at("dest/" + Name(i)), Content("v1", i, size_));
        }
        WriteFile(at("dest/untouched.txt"), "stays");
    }
    // "v1" or "v2" when every file is of that version, otherwise what was found.
    std::string InstalledVersion() const {
        int v1 = 0;
        int v2 = 0;
        for (int i = 0; i < files_; ++i) {
            const std::string text = ReadFileText(at("dest/" + Name(i)));
            v1 += text == Content("v1", i, size_) ? 1 : 0;
            v2 += text == Content("v2", i, size_) ? 1 : 0;
        }
        if (v1 == files_) {
            return "v1";
        }
        if (v2 == files_) {
            return "v2";
        }
        return "mixed: " + std::to_string(v1) + " v1, " + std::to_string(v2) + " v2";
    }

    DataTempDir temp = DataTempDir::InMemory();
    int files_ = 0;
    size_t size_ = 0;
};

TEST_F(ZipInstallTest, ADamagedLaterEntryInstallsNothing) {
    Prepare(3, 20000);
    auto bytes = ReadFileBytes(at("patch.zip"));
    // The data of the last entry starts after its local header (30 bytes) and name.
    const std::string lastName = Name(2);
    const std::string all(bytes.begin(), bytes.end());
    const size_t local = all.find(lastName);  // the first occurrence is in the local header
    ASSERT_NE(local, std::string::npos);
    bytes[local + lastName.size() + 20] ^= 0x5A;
    WriteFile(at("bad.zip"), std::string(bytes.begin(), bytes.end()));

    engine::ScopedLogCapture log;
    EXPECT_FALSE(ZIP2::decompress(at("bad.zip"), at("dest")));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "decompress error:" + lastName));
    EXPECT_EQ(InstalledVersion(), "v1");
    EXPECT_FALSE(fs::exists(at("dest/") + ZipInstall::kStageName));

    EXPECT_TRUE(ZIP2::decompress(at("patch.zip"), at("dest")));
    EXPECT_EQ(InstalledVersion(), "v2");
    EXPECT_EQ(ReadFileText(at("dest/untouched.txt")), "stays");
    EXPECT_FALSE(fs::exists(at("dest/") + ZipInstall::kStageName));
}

TEST_F(ZipInstallTest, AnEntryThatCannotTakeItsPlaceFailsTheWholeInstall) {
    Prepare(3, 100);
    fs::remove(at("dest/" + Name(2)));
    fs::create_directories(at("dest/" + Name(2)));  // a directory where a file goes
    engine::ScopedLogCapture log;
    EXPECT_FALSE(ZIP2::decompress(at("patch.zip"), at("dest")));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "is a directory in the target"));
    EXPECT_EQ(ReadFileText(at("dest/" + Name(0))), Content("v1", 0, 100));
}

TEST_F(ZipInstallTest, RecoveryFinishesACommittedStageAndDropsAnUncommittedOne) {
    Prepare(2, 100);
    const std::string stage = at("dest/") + ZipInstall::kStageName + "/";
    struct Case {
        const char* name;
        bool committed;
        std::string expected;
    };
    const Case cases[] = {{"committed", true, "v2"}, {"uncommitted", false, "v1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTarget();
        // What a process killed part way leaves: one file already moved, one still staged.
        WriteFile(at("dest/" + Name(0)), c.committed ? Content("v2", 0, 100) : Content("v1", 0, 100));
        WriteFile(stage + Name(1), Content("v2", 1, 100));
        if (c.committed) {
            WriteFile(stage + ".commit", "");
        }
        EXPECT_TRUE(ZipInstall::Recover(at("dest")));
        EXPECT_EQ(InstalledVersion(), c.expected);
        EXPECT_FALSE(fs::exists(stage));
    }
    // A link planted where the stage goes is removed, never followed.
    fs::create_directories(at("outside"));
    WriteFile(at("outside/.commit"), "");
    WriteFile(at("outside/" + Name(0)), "planted");
    fs::create_directory_symlink(at("outside"), at("dest/") + ZipInstall::kStageName);
    EXPECT_TRUE(ZipInstall::Recover(at("dest")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(stage.substr(0, stage.size() - 1))));
    EXPECT_EQ(ReadFileText(at("outside/" + Name(0))), "planted");
    EXPECT_EQ(InstalledVersion(), "v1");
    EXPECT_TRUE(ZipInstall::Recover(at("missing-dir")));
}

TEST_F(ZipInstallTest, ArchivesCannotWriteIntoTheStage) {
    Prepare(1, 100);
    WriteArchive(at("sneaky.zip"),
                 {{std::string(ZipInstall::kStageName) + "/.commit", ""}, {"ok.txt", "ok"}});
    engine::ScopedLogCapture log;
    EXPECT_TRUE(ZIP2::decompress(at("sneaky.zip"), at("dest")));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "reserved"));
    EXPECT_EQ(ReadFileText(at("dest/ok.txt")), "ok");
    EXPECT_FALSE(fs::exists(at("dest/") + ZipInstall::kStageName));
}

// The process is killed at a random moment of the install, 50 times or more; each time the next
// start's recovery leaves exactly one version in place and nothing outside the target.
TEST_F(ZipInstallTest, KilledAtAnyPointTheNextStartHasExactlyOneVersion) {
    Prepare(40, 8000);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(ZIP2::decompress(at("patch.zip"), at("dest")));
    const auto full =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(12345);
    // The kills spread over the time one install took; on a loaded machine a child can take far
    // longer or shorter than that, so once the 50 rounds have not shown both outcomes the spread
    // widens or narrows towards the missing one, for at most 50 rounds more.
    long latest = std::max<long>(1000, full.count() * 5 / 4);
    int versions[2] = {0, 0};
    for (int round = 0; round < 100 && (round < 50 || versions[0] == 0 || versions[1] == 0); ++round) {
        if (round >= 50) {
            latest = versions[1] == 0 ? std::min<long>(latest * 2, 2'000'000) : std::max<long>(1, latest / 2);
        }
        std::uniform_int_distribution<long> delay(0, latest);
        ResetTarget();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(ZIP2::decompress(at("patch.zip"), at("dest")) ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(ZipInstall::Recover(at("dest"))) << "round " << round;
        const std::string version = InstalledVersion();
        ASSERT_TRUE(version == "v1" || version == "v2") << "round " << round << ": " << version;
        ++versions[version == "v2" ? 1 : 0];
        EXPECT_FALSE(fs::exists(at("dest/") + ZipInstall::kStageName)) << "round " << round;
        EXPECT_EQ(ReadFileText(at("dest/untouched.txt")), "stays");
        // Nothing beside the target but what the test put there.
        for (const auto& entry : fs::directory_iterator(temp.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "dest" || name == "patch.zip") << name;
        }
    }
    // Both outcomes happen, so the kills did land inside the install.
    EXPECT_GT(versions[0], 0);
    EXPECT_GT(versions[1], 0);
}

}  // namespace
}  // namespace TvFramework
