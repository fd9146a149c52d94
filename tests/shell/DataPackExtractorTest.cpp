/*
 * Unpacks small encoded packs into a temp directory and checks the files, the progress
 * announcements and the stop on error. Each test encodes entries, builds an extractor on the bytes
 * and a target directory, and lets RunToEnd call ExtractNext until Done. A bad record ends the
 * run, but files written before it stay. Log captures are opened before the extractor runs, so its
 * error messages can be checked.
 */
#include "shell/DataPackExtractor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "tests/shell/DataTempDir.h"

namespace TvFramework {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A snapshot of one run, taken after the last step.
struct RunResult {
    std::vector<int32_t> announcedAfter;  // FilesWritten() at each announcement
    bool failed = false;
    std::string error;
    int32_t written = 0;
};

RunResult RunToEnd(DataPackExtractor& extractor) {
    RunResult result;
    // The limit turns an extractor that never reports Done into a failed check instead of a
    // hanging test.
    int guard = 0;
    while (!extractor.Done() && guard++ < 100000) {
        // True means that progress should be announced, not that a file was written; most calls in
        // a run of 13 files return false.
        if (extractor.ExtractNext()) {
            result.announcedAfter.push_back(extractor.FilesWritten());
        }
    }
    result.failed = extractor.Failed();
    result.error = extractor.Error();
    result.written = extractor.FilesWritten();
    return result;
}

// File i is named "f<i>.txt" and holds "file <i>", so 3 gives "f3.txt" with "file 3". Differing
// contents reveal files that were mixed up.
std::vector<DataPack::Entry> NumberedFiles(int count) {
    std::vector<DataPack::Entry> entries;
    for (int i = 0; i < count; ++i) {
        std::string text = "file ";
        text += std::to_string(i);
        std::string name = "f";
        name += std::to_string(i);
        name += ".txt";
        entries.push_back({name, Bytes(text.begin(), text.end())});
    }
    return entries;
}

class DataPackExtractorTest : public ::testing::Test {
  protected:
    testing::DataTempDir temp;
    // This directory does not exist at first; the extractor has to create it along with any levels
    // below.
    std::string target() const { return temp.dir() + "Game/12/"; }
};

TEST_F(DataPackExtractorTest, AnnouncesAfterThe12thFileAndEvery12After) {
    struct Case {
        int files;
        std::vector<int32_t> announcedAfter;
    };
    // Announcements come at multiples of 12 only. With 25 files they come at 12 and 24, and the
    // last file gets none; with 11 there are none at all.
    for (const Case& c :
         std::vector<Case>{{0, {}}, {11, {}}, {12, {12}}, {13, {12}}, {24, {12, 24}}, {25, {12, 24}}}) {
        // A directory for each count, so files left by a smaller run cannot satisfy the checks of
        // a larger one.
        const std::string dir = target() + std::to_string(c.files) + "/";
        DataPackExtractor extractor(DataPack::Encode(NumberedFiles(c.files)), dir);
        const RunResult result = RunToEnd(extractor);
        EXPECT_FALSE(result.failed) << result.error;
        EXPECT_EQ(result.written, c.files);
        EXPECT_EQ(result.announcedAfter, c.announcedAfter) << c.files << " files";
        for (int i = 0; i < c.files; ++i) {
            EXPECT_EQ(testing::ReadFileText(dir + "f" + std::to_string(i) + ".txt"),
                      "file " + std::to_string(i));
        }
    }
}

TEST_F(DataPackExtractorTest, WritesNamesWithAndWithoutDirectoriesAndOverwrites) {
    // Longer than its replacement: without truncation the file would read "new" followed by the
    // old tail.
    testing::WriteFile(target() + "a/b/c.bin", "old content that is longer");
    testing::WriteFile(target() + "keep.txt", "not in the pack");
    // Covers a file at the top, one that replaces another, an empty one that must still be
    // created, and one in a directory that an earlier entry made.
    const std::vector<DataPack::Entry> entries = {
        {"lua.vexab", {'L'}}, {"a/b/c.bin", {'n', 'e', 'w'}}, {"x/y/z.txt", {}}, {"x/y/w.txt", {'w'}}};
    // No trailing "/" on the target: it is treated as the directory all the same.
    std::string noSlash = target();
    noSlash.pop_back();
    DataPackExtractor extractor(DataPack::Encode(entries), noSlash);
    const RunResult result = RunToEnd(extractor);
    ASSERT_FALSE(result.failed) << result.error;
    EXPECT_EQ(testing::ReadFileText(target() + "lua.vexab"), "L");
    EXPECT_EQ(testing::ReadFileText(target() + "a/b/c.bin"), "new");
    EXPECT_TRUE(fs::is_regular_file(target() + "x/y/z.txt"));
    EXPECT_EQ(fs::file_size(target() + "x/y/z.txt"), 0u);
    EXPECT_EQ(testing::ReadFileText(target() + "x/y/w.txt"), "w");
    EXPECT_EQ(testing::ReadFileText(target() + "keep.txt"), "not in the pack");
}

TEST_F(DataPackExtractorTest, RejectsEscapingNamesKeepsEarlierFilesAndWritesNothingOutside) {
    // "." and "./." name no file at all (they crashed the extractor once).
    for (const std::string bad : {"../x", "/abs", "a/../../b", ".", "./."}) {
        SCOPED_TRACE(bad);
        // Two levels deep, so an escaping name would still land inside the temp directory: "../x"
        // would reach "t/x", and "a/../../b" would reach "t/b". Both places are checked below.
        const std::string dir = temp.dir() + "t/inner/";
        engine::ScopedLogCapture log;
        const std::vector<DataPack::Entry> entries = {
            {"first.txt", {'1'}}, {bad, {'!'}}, {"after.txt", {'2'}}};
        DataPackExtractor extractor(DataPack::Encode(entries), dir);
        const RunResult result = RunToEnd(extractor);
        EXPECT_TRUE(result.failed);
        // The bad name sits between two good ones. The first is written and kept, and the third is
        // never reached.
        EXPECT_EQ(result.written, 1);
        EXPECT_TRUE(fs::exists(dir + "first.txt"));
        EXPECT_FALSE(fs::exists(dir + "after.txt"));
        EXPECT_FALSE(fs::exists(temp.dir() + "t/x"));
        EXPECT_FALSE(fs::exists(temp.dir() + "t/b"));
        EXPECT_FALSE(fs::exists("/abs"));
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "rejected")) << result.error;
        EXPECT_EQ(log->Messages(engine::LogLevel::Error).size(), 1u);
    }
}

TEST_F(DataPackExtractorTest, TruncatedPackStopsWithTheErrorAndKeepsEarlierFiles) {
    const std::vector<DataPack::Entry> entries = {{"one.txt", {'1'}}, {"dir/two.txt", {'2', '2'}}};
    const Bytes full = DataPack::Encode(entries);
    // Count 4, name length 2, "one.txt" 7, content length 4, content 1: the first record ends at
    // byte 18. The second takes 2 + 11 + 4 + 2 = 19 more, so the full pack has 37 bytes.
    const size_t firstRecordEnd = 4 + 2 + 7 + 4 + 1;
    struct Case {
        const char* what;
        size_t length;
        int32_t written;
    };
    // The cuts leave 2 of the 4 count bytes, then 3 of the 11 characters of the second name, then
    // 1 of the 2 content bytes. The last row cuts nothing and has its count changed below.
    const std::vector<Case> cases = {
        {"mid-count", 2, 0},
        {"mid-name", firstRecordEnd + 5, 1},
        {"mid-content", full.size() - 1, 1},
        {"count larger than the records", full.size() - 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes(full.begin(), full.begin() + static_cast<long>(c.length));
        // Only the last row has the full length. Its count goes from 2 to 3 through the low byte,
        // so both real files are written before the error.
        if (c.length == full.size()) {
            bytes[0] = 3;  // announces a third record that is not there
        }
        const std::string dir = temp.dir() + c.what + "/";
        engine::ScopedLogCapture log;
        DataPackExtractor extractor(std::move(bytes), dir);
        const RunResult result = RunToEnd(extractor);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(fs::exists(dir + "one.txt"), c.written >= 1);
        // In the mid-content row the second file must not exist at all, not even with the one byte
        // that was there.
        EXPECT_EQ(fs::exists(dir + "dir/two.txt"), c.written >= 2);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "extract error")) << result.error;
        // Calling on after a failure is allowed and returns false.
        EXPECT_FALSE(extractor.ExtractNext()) << "a failed extraction does nothing more";
    }
}

TEST_F(DataPackExtractorTest, AFileWhereADirectoryIsNeededIsAnError) {
    // "a" is a regular file, so the directory needed for "a/b.txt" cannot be made. The run has to
    // fail with a message and leave "a" as it was.
    testing::WriteFile(target() + "a", "a file, not a directory");
    engine::ScopedLogCapture log;
    DataPackExtractor extractor(DataPack::Encode(std::vector<DataPack::Entry>{{"a/b.txt", {'x'}}}), target());
    const RunResult result = RunToEnd(extractor);
    EXPECT_TRUE(result.failed);
    EXPECT_NE(result.error.find("cannot write"), std::string::npos) << result.error;
    EXPECT_EQ(testing::ReadFileText(target() + "a"), "a file, not a directory");
}

}  // namespace
}  // namespace TvFramework
