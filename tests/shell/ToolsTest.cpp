/*
 * Checks the Tools functions that work on files and directories, encode text, pack archives and
 * ask the platform about itself. File tests use a temporary directory, and Tree turns a directory
 * into a sorted list, so a whole result can be compared at once, leftovers included. The tests
 * also fix how each failure is reported: many file operations throw, a search without a directory
 * gives nullopt, and a directory copy or an unpacking logs an error. Platform tests first set up
 * the simulated platform or local time and then call Tools, whose answers follow from that state.
 */
#include "shell/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "shell/ZIP2.h"
#include "tests/shell/UtilTestSupport.h"

namespace {

using utiltest::PlatformFixture;
using utiltest::TempDir;
using Paths = std::vector<std::string>;

// Every name below a directory, relative to it, sorted ("a/", "a/b.txt").
Paths Tree(const std::string& root) {
    Paths out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        auto relative = std::filesystem::relative(entry.path(), root).string();
        // The trailing "/" keeps a directory from passing for a file of the same name in a
        // comparison.
        out.push_back(entry.is_directory() ? relative + "/" : relative);
    }
    // The directory iterator gives entries in an unspecified order, so without the sort the
    // comparisons would depend on the file system.
    std::sort(out.begin(), out.end());
    return out;
}

class FindAllFileTest : public ::testing::Test {
  protected:
    // The files are created out of name order, b before a and z before m, so a sorted result does
    // not merely echo the order of creation.
    void SetUp() override {
        dir.Write("b.txt", "");
        dir.Write("a.lua", "");
        dir.Write("z/1.txt", "");
        dir.Write("m/n/2.txt", "");
        dir.Write("m/3.txt", "");
    }
    TempDir dir;
};

TEST_F(FindAllFileTest, DeepListsSubdirectoriesCompletelyBeforeOwnFiles) {
    const std::string& r = dir.root();
    // At each level the subdirectories come first, by name and each gone through completely, then
    // the files by name. So m yields m/n/2.txt before m/3.txt, z follows, and the root's own a.lua
    // and b.txt come last.
    EXPECT_EQ(Tools::FindAllFile(r, {}, true),
              (Paths{r + "/m/n/2.txt", r + "/m/3.txt", r + "/z/1.txt", r + "/a.lua", r + "/b.txt"}));
    EXPECT_EQ(Tools::FindAllFile(r, {}, false), (Paths{r + "/a.lua", r + "/b.txt"}));
    // A trailing separator is not doubled.
    EXPECT_EQ(Tools::FindAllFile(r + "/", {}, false), (Paths{r + "/a.lua", r + "/b.txt"}));
}

TEST_F(FindAllFileTest, IncluderSeesFullPathsAndFilters) {
    Paths seen;
    auto onlyTxt = [&](const std::string& path) {
        seen.push_back(path);
        return path.ends_with(".txt");
    };
    const std::string& r = dir.root();
    EXPECT_EQ(Tools::FindAllFile(r, onlyTxt, true),
              (Paths{r + "/m/n/2.txt", r + "/m/3.txt", r + "/z/1.txt", r + "/b.txt"}));
    // Five files are offered and four kept, as a.lua is shown to the filter and turned down. The
    // directories m, m/n and z are not offered, or the count would be 8.
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(FindAllFileTest, NothingWhenThePathIsNotADirectory) {
    EXPECT_EQ(Tools::FindAllFile(dir.Path("missing"), {}, true), std::nullopt);
    EXPECT_EQ(Tools::FindAllFile(dir.Path("b.txt"), {}, true), std::nullopt);
    // An existing directory without files gives an empty list, not nullopt, so a caller can tell
    // it from a path that is no directory.
    dir.MakeDirectory("empty");
    EXPECT_EQ(Tools::FindAllFile(dir.Path("empty"), {}, true), Paths{});
}

TEST(ToolsPaths, FileAndDirectoryNames) {
    struct Case {
        std::string path, fileName, directoryName;
    };
    // Both kinds of slash separate, and the file name is what follows the last one. "/c.txt" keeps
    // "/" as its directory, "a//c" drops the whole run of separators and gives "a", and "a/b/" has
    // an empty file name.
    const std::vector<Case> cases = {
        {"a/b/c.txt", "c.txt", "a/b"},
        {"c.txt", "c.txt", ""},
        {"/c.txt", "c.txt", "/"},
        {"a\\b\\c.txt", "c.txt", "a\\b"},
        {"a/b/", "", "a/b"},
        {"a//c", "c", "a"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tools::GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(Tools::GetDirectoryName(c.path), c.directoryName) << c.path;
    }
}

TEST(ToolsFiles, ExistsDeleteAndCreate) {
    TempDir dir;
    const std::string file = dir.Write("f.txt", "x");
    EXPECT_TRUE(Tools::ExistsFile(file));
    // The two checks look at the kind as well as the presence: a directory is not an existing
    // file, and a file is not an existing directory.
    EXPECT_FALSE(Tools::ExistsFile(dir.root()));
    EXPECT_TRUE(Tools::ExistsDirectory(dir.root()));
    EXPECT_FALSE(Tools::ExistsDirectory(file));

    Tools::DeleteFile(file);
    EXPECT_FALSE(Tools::ExistsFile(file));
    EXPECT_NO_THROW(Tools::DeleteFile(file));  // already gone
    // A missing file is accepted silently, but a directory given to the file call is an error.
    EXPECT_THROW(Tools::DeleteFile(dir.root()), std::runtime_error);

    // Missing parents are created along the way, and a second call on the finished path changes
    // nothing.
    Tools::CreateDirectory(dir.Path("x/y/z"));
    EXPECT_TRUE(Tools::ExistsDirectory(dir.Path("x/y/z")));
    EXPECT_NO_THROW(Tools::CreateDirectory(dir.Path("x/y/z")));
    // "plain" is a file, so no directory can be made below it.
    EXPECT_THROW(Tools::CreateDirectory(dir.Write("plain", "") + "/sub"), std::runtime_error);

    // The file deep in the tree shows that deletion takes a directory together with its contents.
    dir.Write("x/y/z/deep.txt", "d");
    Tools::DeleteDirectory(dir.Path("x"));
    EXPECT_FALSE(Tools::ExistsDirectory(dir.Path("x")));
    // Unlike DeleteFile, deleting a directory that is already gone throws.
    EXPECT_THROW(Tools::DeleteDirectory(dir.Path("x")), std::runtime_error);

    // A link to a directory is deleted as a link, also named with a trailing "/" (which makes
    // the system resolve it): the directory it points to keeps its files.
    dir.Write("kept/file.txt", "k");
    for (const char* name : {"link", "slashed"}) {
        std::filesystem::create_directory_symlink(dir.Path("kept"), dir.Path(name));
    }
    Tools::DeleteDirectory(dir.Path("link"));
    Tools::DeleteDirectory(dir.Path("slashed") + "/");
    // symlink_status looks at the link itself instead of following it, so a link left behind would
    // be seen whatever became of its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.Path("link"))));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.Path("slashed"))));
    EXPECT_EQ(dir.Read("kept/file.txt"), "k");
}

TEST(ToolsFiles, CopyFileHonoursOverwrite) {
    TempDir dir;
    const std::string from = dir.Write("from.txt", "new");
    const std::string to = dir.Write("to.txt", "old");
    // Without overwrite an existing target makes the call throw, and its old content survives.
    EXPECT_THROW(Tools::CopyFile(from, to, false), std::runtime_error);
    EXPECT_EQ(dir.Read("to.txt"), "old");
    Tools::CopyFile(from, to, true);
    EXPECT_EQ(dir.Read("to.txt"), "new");
    Tools::CopyFile(from, dir.Path("fresh.txt"), false);
    EXPECT_EQ(dir.Read("fresh.txt"), "new");
    EXPECT_THROW(Tools::CopyFile(dir.Path("missing.txt"), dir.Path("x.txt"), true), std::runtime_error);
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_FALSE(Tools::ExistsFile(dir.Path("x.txt")));
    EXPECT_EQ(Tree(dir.root()), (Paths{"fresh.txt", "from.txt", "to.txt"}));  // no temporaries left
}

TEST(ToolsFiles, ReadAndWriteText) {
    TempDir dir;
    // A missing file reads as empty text, so the result alone does not tell it from an empty file.
    EXPECT_EQ(Tools::ReadAllText(dir.Path("missing.txt")), "");
    const std::string file = dir.Path("patch_info.r");
    Tools::WriteAllText(file, "{\"bid\":\"12\",\"pid\":\"3\"}");
    EXPECT_EQ(Tools::ReadAllText(file), "{\"bid\":\"12\",\"pid\":\"3\"}");
    // The new text is shorter than the old one, so a write that did not truncate would leave the
    // tail of the JSON behind it.
    Tools::WriteAllText(file, "短");  // replaces, never appends
    EXPECT_EQ(Tools::ReadAllText(file), "短");
    EXPECT_EQ(Tree(dir.root()), Paths{"patch_info.r"});
    // Text writes do not invent directories; byte writes do.
    EXPECT_THROW(Tools::WriteAllText(dir.Path("no/such/dir.txt"), "x"), std::runtime_error);
    const std::vector<uint8_t> bytes = {0, 255, 7};
    Tools::WriteAllBytes(dir.Path("made/here/b.bin"), bytes);
    // The length 3 is spelled out because the text begins with a zero byte; without it the
    // expected string would be empty.
    EXPECT_EQ(dir.Read("made/here/b.bin"), std::string("\0\xff\x07", 3));
}

TEST(ToolsCopyDirectory, CopiesTheTreeAndOptionallyMovesFiles) {
    TempDir dir;
    dir.Write("src/a.txt", "A");
    dir.Write("src/sub/b.txt", "B");
    // The target already holds an older a.txt, to be overwritten, and an unrelated keep.txt, to be
    // left alone: the copy merges into the directory instead of replacing it.
    dir.Write("dest/a.txt", "stale");
    dir.Write("dest/keep.txt", "K");

    Tools::CopyDirectory(dir.Path("src"), dir.Path("dest"), false);
    EXPECT_EQ(Tree(dir.Path("dest")), (Paths{"a.txt", "keep.txt", "sub/", "sub/b.txt"}));
    EXPECT_EQ(dir.Read("dest/a.txt"), "A");
    EXPECT_EQ(Tree(dir.Path("src")), (Paths{"a.txt", "sub/", "sub/b.txt"}));

    // Here the target does not exist yet and is named with a trailing "/", which must not change
    // where the files land.
    Tools::CopyDirectory(dir.Path("src"), dir.Path("moved/"), true);
    EXPECT_EQ(Tree(dir.Path("moved")), (Paths{"a.txt", "sub/", "sub/b.txt"}));
    // Source files go, source directories stay.
    EXPECT_EQ(Tree(dir.Path("src")), Paths{"sub/"});
}

TEST(ToolsCopyDirectory, AnErrorIsLoggedNotThrown) {
    TempDir dir;
    dir.Write("src/a.txt", "A");
    dir.Write("src/b.txt", "B");
    dir.Write("dest/b.txt/inner", "a directory where b.txt should go");
    engine::ScopedLogCapture log;
    EXPECT_NO_THROW(Tools::CopyDirectory(dir.Path("src"), dir.Path("dest"), false));
    // This relies on a.txt being handled before the blocked b.txt, since an error ends the copying
    // of its directory.
    EXPECT_EQ(dir.Read("dest/a.txt"), "A");  // what was copied stays
    EXPECT_EQ(log->Messages(engine::LogLevel::Error).size(), 1u);

    // A missing source is also logged and not thrown; it adds the second message to the same
    // capture.
    EXPECT_NO_THROW(Tools::CopyDirectory(dir.Path("missing"), dir.Path("dest"), false));
    EXPECT_EQ(log->Messages(engine::LogLevel::Error).size(), 2u);
}

TEST(ToolsCopyDirectory, AnErrorInsideASubdirectoryEndsOnlyThatSubdirectorysCopy) {
    TempDir dir;
    dir.Write("src/a/x.txt", "X");
    dir.Write("src/a/y.txt", "Y");
    dir.Write("src/b.txt", "B");
    dir.Write("dest/a/x.txt/inner", "a directory where x.txt should go");
    engine::ScopedLogCapture log;
    Tools::CopyDirectory(dir.Path("src"), dir.Path("dest"), false);
    // The failure is logged once, at the level where it happens, and not again by the copy of the
    // parent directory.
    EXPECT_EQ(log->Messages(engine::LogLevel::Error).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("dest/a/y.txt")));  // the nested copy ended
    EXPECT_EQ(dir.Read("dest/b.txt"), "B");                           // the parent went on
}

TEST(ToolsBase64, RoundTripsAndMatchesKnownTexts) {
    // Inputs of one, two and three bytes cover the padding: "M" needs "==", "Ma" needs "=" and
    // "Man" fills its group of four. The last row carries a zero byte and a high byte, so its
    // length is given explicitly.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {"正在准备游戏", "5q2j5Zyo5YeG5aSH5ri45oiP"},
        {std::string("\0\xff\x10", 3), "AP8Q"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Tools::Encode(plain), encoded);
        EXPECT_EQ(Tools::Decode(encoded), plain);
    }
    // Spaces, tabs and line breaks are skipped, even inside a group of four: what remains here is
    // "TWFu".
    EXPECT_EQ(Tools::Decode(" TW\r\nFu\t"), "Man");
}

TEST(ToolsBase64, MalformedInputThrows) {
    // The rows cover incomplete groups, misplaced or excess padding, data after the padding and a
    // character outside the alphabet. Decode and DecodeBytes must agree on what is malformed,
    // though one throws and the other gives nullopt.
    for (const char* bad : {"TWF", "TQ=", "T===", "TQ=a", "TQ==TQ==", "TW@u", "====", "A"}) {
        EXPECT_THROW(Tools::Decode(bad), std::invalid_argument) << bad;
        EXPECT_EQ(Tools::DecodeBytes(bad), std::nullopt) << bad;
    }
}

TEST(ToolsZip, CompressAndDecompressRoundTrip) {
    TempDir dir;
    dir.Write("src/a.txt", "A");
    dir.Write("src/sub/b.txt", "B");
    const std::string zip = dir.Path("p.zip");
    Tools::Compress(dir.Path("src"), zip);
    // The test does not create "out" beforehand; unpacking makes it.
    EXPECT_TRUE(Tools::Decompress(zip, dir.Path("out")));
    EXPECT_EQ(dir.Read("out/sub/b.txt"), "B");

    engine::ScopedLogCapture log;
    // A file that is no archive does not throw: the caller gets false and the reason goes to the
    // error log.
    EXPECT_FALSE(Tools::Decompress(dir.Write("bad.zip", "not a zip"), dir.Path("out2")));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "decompress error:"));
}

class ToolsPlatformTest : public PlatformFixture {};

TEST_F(ToolsPlatformTest, PlatformChecks) {
    struct Case {
        engine::PlatformKind kind;
        bool apple, android, editor;
    };
    // The three answers exclude each other, and Desktop gets none of them. MacEditor counts as an
    // editor and not as an Apple platform; of these five kinds, IOS alone does.
    for (const Case& c : {Case{engine::PlatformKind::Desktop, false, false, false},
                          Case{engine::PlatformKind::WindowsEditor, false, false, true},
                          Case{engine::PlatformKind::MacEditor, false, false, true},
                          Case{engine::PlatformKind::Android, false, true, false},
                          Case{engine::PlatformKind::IOS, true, false, false}}) {
        UsePlatform(c.kind);
        EXPECT_EQ(Tools::isApplePlatform(), c.apple) << engine::PlatformKindName(c.kind);
        EXPECT_EQ(Tools::isAndroidPlatform(), c.android) << engine::PlatformKindName(c.kind);
        EXPECT_EQ(Tools::isEditorPlatform(), c.editor) << engine::PlatformKindName(c.kind);
    }
}

TEST_F(ToolsPlatformTest, ReadContentFileTextFetchesFromThePackagedContent) {
    TempDir dir;
    // Desktop content sits in StreamingAssets; the Android package's entries under "assets/".
    dir.Write("StreamingAssets/patch_info.json", "{\"B_ID\":\"12\"}");
    dir.Write("assets/patch_info.json", "{\"B_ID\":\"7\"}");
    dir.Write("StreamingAssets/empty.txt", "");
    struct Case {
        engine::PlatformKind kind;
        const char* file;
        const char* expected;
    };
    engine::ScopedLogCapture log;
    // An empty file and a failed fetch both give an empty string; the log tells them apart, since
    // empty.txt adds no message to it.
    for (const Case& c : {Case{engine::PlatformKind::Desktop, "patch_info.json", "{\"B_ID\":\"12\"}"},
                          Case{engine::PlatformKind::Android, "patch_info.json", "{\"B_ID\":\"7\"}"},
                          Case{engine::PlatformKind::Desktop, "empty.txt", ""},
                          Case{engine::PlatformKind::Desktop, "missing.json", ""},
                          Case{engine::PlatformKind::Android, "missing.json", ""}}) {
        // The content locations are put under the temporary directory, so one file name leads to
        // B_ID 12 on Desktop and 7 on Android.
        UsePlatform(c.kind, dir.root());
        EXPECT_EQ(Tools::ReadContentFileText(c.file), c.expected) << c.file;
    }
    // The two failed fetches are reported, at info level only.
    EXPECT_EQ(log->Messages(engine::LogLevel::Info).size(), 2u);
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
}

TEST_F(ToolsPlatformTest, GetUidIsTheDeviceIdentifier) {
    // This is a copy, so the new identifier takes effect only once the whole platform is set
    // again.
    auto platform = engine::Platform::Current();
    platform.device.uniqueIdentifier = "device-42";
    engine::Platform::SetCurrent(platform);
    EXPECT_EQ(Tools::getUID(), "device-42");
}

TEST_F(ToolsPlatformTest, GetDataStringFormatsTheLocalDate) {
    struct Case {
        int year, month, day, hour, minute, offsetHours;
        const char* expected;
    };
    // The text is two digits each for year, month and day, an underscore, then hour and minute.
    // The first two rows have the same local time at offsets 0 and 8 and must give the same text:
    // the offset does not enter into it.
    for (const Case& c :
         {Case{2024, 3, 5, 9, 7, 0, "240305_0907"}, Case{2024, 3, 5, 9, 7, 8, "240305_0907"},
          Case{2009, 12, 31, 23, 59, -5, "091231_2359"}, Case{2030, 1, 1, 0, 0, 14, "300101_0000"}}) {
        UseLocalTime(c.year, c.month, c.day, c.hour, c.minute, 0, c.offsetHours);
        EXPECT_EQ(Tools::GetDataString(), c.expected);
    }
}

TEST_F(ToolsPlatformTest, NowTicksCountLocalTimeFromYearOne) {
    UseLocalTime(2024, 3, 5, 9, 7, 0, 8, std::chrono::microseconds(123'456));
    // A tick is 100 nanoseconds, so 123456 microseconds are 1234560 ticks, the last seven digits
    // here.
    EXPECT_EQ(Tools::getNowTicks(), int64_t{638452264201234560});
    UseLocalTime(1970, 1, 1, 0, 0, 0, -3);
    // Local midnight of 1970-01-01 is 719162 days of 864000000000 ticks after the start of year
    // one; the offset of -3 hours leaves no trace in the count.
    EXPECT_EQ(Tools::getNowTicks(), int64_t{621355968000000000});
}

}  // namespace
