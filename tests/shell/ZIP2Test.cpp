/*
 * Runs ZIP2 against real files in a temporary directory, covering packing, listing, reading single
 * entries and extraction. Ordinary archives are made by ZIP2 itself, while those with unsafe names
 * or links are written directly through libzip. Failures surface differently by call, and the
 * tests pin that down: compress throws, decompress returns false and logs an error, and readEntry
 * returns a status. Log capture has to begin before the call whose messages are examined.
 */
#include "shell/ZIP2.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "tests/shell/DataTempDir.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::ReadFileText;
using TvFramework::testing::WriteFile;

// Takes its argument by value and sorts that copy, so expectations don't depend on the order in
// which entries are stored.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Builds an archive with entries exactly as named, which a normal packer would never write.
struct RawEntry {
    std::string name;
    // For a symlink entry this holds the path the link points to.
    std::string content;
    bool symlink = false;
};
// Has to return void because the ASSERT macros return from it on failure. Such a failure ends only
// this helper, and the calling test carries on.
void WriteRawArchive(const std::string& path, const std::vector<RawEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        // The final 0 leaves the buffer owned by the caller. libzip reads it as late as zip_close,
        // so entries must outlive that call.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name;
        if (entry.symlink) {
            // Unix keeps the file mode in the upper 16 bits of the external attributes. Without
            // S_IFLNK there the entry would be an ordinary file containing a path.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    ASSERT_EQ(zip_close(archive), 0);
}

class ZIP2Test : public ::testing::Test {
  protected:
    DataTempDir temp;
    // Joins without adding a slash, so paths land inside the directory only because dir() ends
    // with one.
    std::string at(const std::string& relative) const { return temp.dir() + relative; }
};

TEST(ZIP2Separators, NormaliseBackslashesAndAddTheTrailingSeparator) {
    std::string file = "a\\b/c\\d.txt";
    ZIP2::checkFileSeparatorChar(file);
    EXPECT_EQ(file, "a/b/c/d.txt");
    std::string dir = "x\\y";
    ZIP2::checkDirectorSeparatorChar(dir);
    EXPECT_EQ(dir, "x/y/");
    // A second pass over "x/y/" must not add another slash, so callers may normalise a path
    // repeatedly.
    ZIP2::checkDirectorSeparatorChar(dir);
    EXPECT_EQ(dir, "x/y/");
}

TEST_F(ZIP2Test, CompressingAFileMakesOneEntryNamedByTheFileName) {
    WriteFile(at("src/sub/one.txt"), "1");
    ZIP2::compress(at("src/sub/one.txt"), at("out.zip"), 6);
    EXPECT_EQ(ZIP2::listEntries(at("out.zip")), std::vector<std::string>{"one.txt"});
}

TEST_F(ZIP2Test, CompressingADirectoryNamesEntriesRelativeToIt) {
    WriteFile(at("src/file.txt"), "f");
    // The inner "src" guards against cutting the root's name out wherever it occurs: only the
    // leading part may go, leaving "deep/src/inner.txt". Directories get entries of their own
    // ending in a slash, which is how the empty one survives, but the root gets none.
    WriteFile(at("src/deep/src/inner.txt"), "repeats the root's name");
    fs::create_directories(at("src/empty"));
    ZIP2::compress(at("src"), at("out.zip"), 6);
    EXPECT_EQ(Sorted(ZIP2::listEntries(at("out.zip"))),
              (std::vector<std::string>{"deep/", "deep/src/", "deep/src/inner.txt", "empty/", "file.txt"}));

    const auto read = ZIP2::readEntry(at("out.zip"), "deep/src/inner.txt");
    ASSERT_EQ(read.status, ZIP2::EntryRead::Status::Ok) << read.error;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "repeats the root's name");
}

TEST_F(ZIP2Test, CompressingIntoAnExistingArchiveKeepsItsEntriesAndReplacesSameNames) {
    WriteFile(at("a/old.txt"), "old");
    WriteFile(at("a/same.txt"), "first");
    ZIP2::compress(at("a"), at("out.zip"), 6);
    // With the old sources gone, old.txt can only appear in the second listing if the archive
    // itself kept it.
    fs::remove_all(at("a"));
    WriteFile(at("a/new.txt"), "new");
    WriteFile(at("a/same.txt"), "second");
    ZIP2::compress(at("a"), at("out.zip"), 6);

    // An exact list also proves that same.txt was replaced, not added a second time under the same
    // name.
    EXPECT_EQ(Sorted(ZIP2::listEntries(at("out.zip"))),
              (std::vector<std::string>{"new.txt", "old.txt", "same.txt"}));
    const auto same = ZIP2::readEntry(at("out.zip"), "same.txt");
    EXPECT_EQ(std::string(same.bytes.begin(), same.bytes.end()), "second");
}

TEST_F(ZIP2Test, CompressingNothingStillWritesAnArchiveThatExtractsToNothing) {
    fs::create_directories(at("empty"));
    // A missing source is treated like an empty directory, not as an error. By default libzip
    // leaves no file behind for an archive without entries, so the existence check below matters.
    for (const char* source : {"empty", "missing"}) {
        const std::string archive = at(std::string(source) + ".zip");
        ZIP2::compress(at(source), archive, 6);
        ASSERT_TRUE(fs::is_regular_file(archive)) << source;
        std::string error;
        EXPECT_TRUE(ZIP2::listEntries(archive, &error).empty()) << source;
        // The empty error text separates an archive with no entries from one that could not be
        // opened, since both list nothing.
        EXPECT_EQ(error, "") << source;
        EXPECT_TRUE(ZIP2::decompress(archive, at(std::string("out-") + source))) << source;
    }
}

TEST_F(ZIP2Test, CompressIntoSomethingThatIsNotAnArchiveThrowsAndLeavesIt) {
    WriteFile(at("src/x.txt"), "x");
    WriteFile(at("not.zip"), "plain text");
    EXPECT_THROW(ZIP2::compress(at("src"), at("not.zip"), 6), ZIP2Error);
    EXPECT_EQ(ReadFileText(at("not.zip")), "plain text");
}

TEST_F(ZIP2Test, DecompressRoundTripsFilesAndDirectories) {
    WriteFile(at("src/top.txt"), "top");
    WriteFile(at("src/d/e/leaf.bin"), std::string(100000, 'q'));
    fs::create_directories(at("src/empty"));
    ZIP2::compress(at("src"), at("out.zip"), 6);
    // Already present in the target, so extraction has to overwrite it as well as create new
    // files.
    WriteFile(at("dest/top.txt"), "to be replaced");
    ASSERT_TRUE(ZIP2::decompress(at("out.zip"), at("dest")));
    EXPECT_EQ(ReadFileText(at("dest/top.txt")), "top");
    EXPECT_EQ(ReadFileText(at("dest/d/e/leaf.bin")), std::string(100000, 'q'));
    EXPECT_TRUE(fs::is_directory(at("dest/empty")));
}

TEST_F(ZIP2Test, DecompressSkipsHostileEntriesAndExtractsTheRest) {
    fs::create_directories(at("outside"));
    fs::create_directories(at("dest"));
    // A link planted in the target beforehand, pointing out of it.
    fs::create_directory_symlink(at("outside"), at("dest/planted"));
    // Names climb out with "..", directly or after a harmless first folder, with an absolute path,
    // and with a backslash that turns into a separator once normalised. The others go through a
    // link, either created by an earlier entry or already waiting in the target. Entry order
    // matters: "link" comes before the file that would pass through it.
    WriteRawArchive(at("hostile.zip"), {
                                           {"../escape.txt", "up"},
                                           {"a/../../escape2.txt", "up"},
                                           {at("outside/absolute.txt"), "abs"},
                                           {"..\\backslash.txt", "up"},
                                           {"link", at("outside"), true},
                                           {"link/through-entry.txt", "via entry link"},
                                           {"planted/through-planted.txt", "via planted link"},
                                           {"good/ok.txt", "fine"},
                                       });
    engine::ScopedLogCapture log;
    // Skipped entries don't make the extraction fail; the call still reports success and
    // good/ok.txt arrives.
    EXPECT_TRUE(ZIP2::decompress(at("hostile.zip"), at("dest")));
    EXPECT_EQ(ReadFileText(at("dest/good/ok.txt")), "fine");
    // Covers three routes at once: the absolute name, the link from the archive and the planted
    // link.
    EXPECT_TRUE(fs::is_empty(at("outside")));
    EXPECT_FALSE(fs::exists(at("escape.txt")));
    EXPECT_FALSE(fs::exists(at("escape2.txt")));
    EXPECT_FALSE(fs::exists(at("backslash.txt")));
    EXPECT_FALSE(fs::is_symlink(at("dest/link")));
    // Seven of the eight entries try to leave the target. Once "link" is skipped,
    // link/through-entry.txt names an ordinary path inside dest and may be extracted, so six skips
    // are enough.
    EXPECT_GE(log->Count("decompress: skipped entry"), 6u);
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
}

TEST_F(ZIP2Test, DecompressOfAFileThatIsNotAnArchiveFailsWithTheLoggedError) {
    WriteFile(at("not.zip"), "definitely not a zip archive");
    engine::ScopedLogCapture log;
    EXPECT_FALSE(ZIP2::decompress(at("not.zip"), at("dest")));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "decompress error:"));
    // An archive that does not exist gives the same false result as an unreadable one.
    EXPECT_FALSE(ZIP2::decompress(at("missing.zip"), at("dest")));
}

TEST_F(ZIP2Test, DecompressOfADamagedEntryKeepsTheOldFile) {
    WriteFile(at("src/f.txt"), std::string(5000, 'z'));
    ZIP2::compress(at("src"), at("out.zip"), 6);
    auto bytes = TvFramework::testing::ReadFileBytes(at("out.zip"));
    // Flip a byte inside the compressed data of the only entry (after its 30-byte local
    // header and 5-byte name), so its checksum no longer matches.
    bytes[40] ^= 0x55;
    WriteFile(at("bad.zip"), std::string(bytes.begin(), bytes.end()));
    // The earlier version must survive, so the target can't be truncated or replaced before the
    // new data has passed its checksum.
    WriteFile(at("dest/f.txt"), "previous");
    engine::ScopedLogCapture log;
    EXPECT_FALSE(ZIP2::decompress(at("bad.zip"), at("dest")));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "decompress error:"));
    EXPECT_EQ(ReadFileText(at("dest/f.txt")), "previous");
    // No partly written file may stay beside the target after a failure.
    EXPECT_FALSE(fs::exists(at("dest/f.txt.tvpart")));
}

TEST_F(ZIP2Test, ReadEntryReportsMissingNamesAndUnreadableArchives) {
    WriteFile(at("src/x.txt"), "x");
    ZIP2::compress(at("src"), at("out.zip"), 6);
    // NoEntry means the archive opened but lacks the name; OpenFailed means the archive itself
    // could not be used, and it comes with an error text.
    EXPECT_EQ(ZIP2::readEntry(at("out.zip"), "absent.txt").status, ZIP2::EntryRead::Status::NoEntry);
    const auto missing = ZIP2::readEntry(at("missing.zip"), "x.txt");
    EXPECT_EQ(missing.status, ZIP2::EntryRead::Status::OpenFailed);
    EXPECT_FALSE(missing.error.empty());
}

}  // namespace
