/*
 * Checks how the package's build and patch ids, compared with a stored record, choose the patch
 * root and the stale build directory to delete. The tests pass both JSON texts straight to
 * ApplyPatchCheck, then look at RuntimeEnv::patchRoot and at the directories under the data path.
 * Unusable package info leaves the root as it was, and an unusable record leads to no deletion.
 * Number parsing is tested on its own at the end.
 */
#include "shell/PatchRecords.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ShellTestSupport.h"
#include "engine/core/Log.h"

namespace TvFramework {
namespace {

namespace fs = std::filesystem;

class PatchRecordsTest : public testing::PlatformFixture {
  protected:
    // Each directory gets a file, so a deletion has to remove contents as well as the directory.
    void MakeBuildDirs() {
        for (const char* build : {"11", "12", "13"}) {
            testing::WriteFile(RuntimeEnv::DataPath() + build + "/fileInfoMD5.tavrekoshinfo", "x");
        }
    }
    bool Exists(const char* build) { return fs::exists(RuntimeEnv::DataPath() + build); }
};

// One record measured against package build 12, patch 3. Build 13 has no field because it must
// survive in every case.
struct RuleCase {
    const char* name;
    const char* record;  // empty: no record
    bool keeps11, keeps12;
};

// Record 11/7 has an older build, so directory 11 goes. Record 12/2 has an older patch, so 12
// goes. Record 13/1 also costs directory 12, the package's build, and not 13.
TEST_F(PatchRecordsTest, DeletionRules) {
    const RuleCase cases[] = {
        {"no record", "", true, true},
        {"older build", R"({"bid":11,"pid":7})", false, true},
        {"older patch", R"({"bid":12,"pid":2})", true, false},
        {"newer patch installed", R"({"bid":12,"pid":5})", true, true},
        {"newer build, older patch", R"({"bid":13,"pid":1})", true, false},
        {"ids as strings", R"({"bid":"11","pid":"7"})", false, true},
    };
    const std::string package = R"({"B_ID":12,"P_ID":3})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is static and would carry "12/" over from the previous case, hiding a check
        // that failed to set it. The directories are rebuilt for the same reason.
        RuntimeEnv::patchRoot.clear();
        MakeBuildDirs();
        ApplyPatchCheck(package, c.record);
        EXPECT_EQ(RuntimeEnv::patchRoot, "12/");
        EXPECT_EQ(Exists("11"), c.keeps11);
        EXPECT_EQ(Exists("12"), c.keeps12);
        EXPECT_TRUE(Exists("13"));
        EXPECT_EQ(AppConst::ReleasePathRoot(), RuntimeEnv::DataPath() + "12/");
    }
}

// The directory to delete is a symbolic link (planted by another program, or left by a tool):
// the link goes and what it points to stays. The paths end in "/", which made the removal
// follow the link and empty the directory outside the data directory.
TEST_F(PatchRecordsTest, AStaleBuildDirectoryThatIsALinkIsRemovedWithoutFollowingIt) {
    // One record per deletion rule: the older build removes 11, the older patch removes 12.
    const std::pair<const char*, const char*> cases[] = {{"11", R"({"bid":11,"pid":7})"},
                                                         {"12", R"({"bid":12,"pid":2})"}};
    for (const auto& [build, record] : cases) {
        SCOPED_TRACE(build);
        // Inside the fixture's temporary root but outside the data path, so the link leads out of
        // the directory being tidied.
        const std::string outside = (root / ("outside-" + std::string(build))) + "/";
        testing::WriteFile(outside + "precious.txt", "keep");
        fs::create_directories(RuntimeEnv::DataPath());
        fs::create_directory_symlink(outside, RuntimeEnv::DataPath() + build);
        RuntimeEnv::patchRoot.clear();
        ApplyPatchCheck(R"({"B_ID":12,"P_ID":3})", record);
        // symlink_status examines the link itself. A plain exists would follow it and report a
        // dangling link as gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(RuntimeEnv::DataPath() + build)));
        EXPECT_EQ(testing::ReadFile(outside + "precious.txt"), "keep");
    }
}

TEST_F(PatchRecordsTest, WithoutPackageInfoTheRootStaysAndNothingIsDeleted) {
    engine::ScopedLogCapture log;
    // A non-empty starting value, so that an unwanted reset to "" would be noticed.
    RuntimeEnv::patchRoot = "9/";
    MakeBuildDirs();
    ApplyPatchCheck("", R"({"bid":1,"pid":1})");
    EXPECT_EQ(RuntimeEnv::patchRoot, "9/");
    EXPECT_TRUE(Exists("11") && Exists("12"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "patchRoot:" + RuntimeEnv::DataPath() + "9/"));
}

TEST_F(PatchRecordsTest, MalformedFilesCountAsAbsentWithAWarning) {
    // Valid bracket pairs nested 100000 deep, which could exhaust the stack of a parser that
    // recurses without a limit.
    const std::string deep = R"({"B_ID":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The rest are broken syntax, a non-object, a partly numeric string, a fraction, a value
    // beyond 32 bits and a missing B_ID.
    const char* bad[] = {"{not json",
                         deep.c_str(),
                         "[1,2]",
                         R"({"B_ID":"12a","P_ID":3})",
                         R"({"B_ID":12.5,"P_ID":3})",
                         R"({"B_ID":99999999999,"P_ID":3})",
                         R"({"P_ID":3})"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Captured per text, so each bad input must produce its own warning.
        engine::ScopedLogCapture log;
        RuntimeEnv::patchRoot.clear();
        ApplyPatchCheck(text, "");
        EXPECT_EQ(RuntimeEnv::patchRoot, "");
        EXPECT_FALSE(log->Messages(engine::LogLevel::Warning).empty());
    }
    // A malformed record is ignored: ids equal the package's, nothing is deleted.
    MakeBuildDirs();
    ApplyPatchCheck(R"({"B_ID":12,"P_ID":3})", R"({"bid":"x"})");
    EXPECT_TRUE(Exists("11") && Exists("12"));
}

// Surrounding spaces and a minus sign are accepted. 2147483647 is the largest 32-bit value, so one
// more yields no result instead of wrapping; empty and hexadecimal text yield none either.
TEST(ParseDecimalInt32, Forms) {
    EXPECT_EQ(ParseDecimalInt32("12"), 12);
    EXPECT_EQ(ParseDecimalInt32(" -3 "), -3);
    EXPECT_EQ(ParseDecimalInt32("2147483647"), 2147483647);
    EXPECT_FALSE(ParseDecimalInt32("2147483648"));
    EXPECT_FALSE(ParseDecimalInt32(""));
    EXPECT_FALSE(ParseDecimalInt32("0x10"));
}

}  // namespace
}  // namespace TvFramework
