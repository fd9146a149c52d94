// Source trees and player setups that must be refused with a message naming the culprit,
// rather than packed or booted with a piece silently missing.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/Platform.h"
#include "tests/shell/DataTempDir.h"
#include "tools/tvpack/PackBuilder.h"
#include "tools/tvshell/PlayerOptions.h"
#include "tools/tvshell/PlayerSetup.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::WriteFile;

// Entries a directory walk meets that are neither files nor directories.
void MakeDanglingLink(const fs::path& path) {
    // Neither create_symlink nor mkfifo makes missing parents, so they come first: for
    // "files/art/link.png" this creates files/art.
    fs::create_directories(path.parent_path());
    // The target is a sibling name that the tests never create, so the link itself exists but
    // following it fails.
    fs::create_symlink(path.parent_path() / "nothing-here", path);
}

void MakePipe(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // ASSERT_ macros compile only in functions returning void, so this helper has to stay void,
    // which is also the signature Case::make takes.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// Each case builds a fresh tree with one good file and one bad entry and hands it to both
// BuildPack and BuildPatch. The cases cover files, lua and bundles, so a check in only one of
// those walks would not pass.
TEST(SourceTreeErrors, EntriesThatAreNotFilesAreRefusedNotDropped) {
    struct Case {
        const char* where;  // relative to the source tree
        std::function<void(const fs::path&)> make;
        const char* problem;
    } cases[] = {
        {"files/art/link.png", MakeDanglingLink, "a symbolic link to nothing"},
        {"files/pipe", MakePipe, "not a regular file"},
        {"lua/ui/Gone.lua", MakeDanglingLink, "a symbolic link to nothing"},
        {"bundles/ui/Gone.json", MakeDanglingLink, "a symbolic link to nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        DataTempDir temp;
        const fs::path src = temp.path() / "src";
        // A valid file sits beside the bad entry, so the refusal cannot be put down to an empty
        // tree.
        WriteFile(src / "files/keep.txt", "keep");
        c.make(src / c.where);

        tvpack::BuildOptions build;
        build.srcDir = src;
        build.outDir = temp.path() / "out";
        const auto built = tvpack::BuildPack(std::move(build));
        EXPECT_FALSE(built.ok);
        // The message has to join the full path and the problem, as in "<src>/files/pipe: not a
        // regular file".
        EXPECT_NE(built.error.find((src / c.where).string() + ": " + c.problem), std::string::npos)
            << built.error;
        // A refused build must not leave a pack behind that could be taken for a complete one.
        EXPECT_FALSE(fs::exists(temp.path() / "out/data.tavrekosh"));

        // The same tree goes through the patch builder, where only the problem text is checked,
        // not the path in front of it.
        tvpack::PatchOptions patch;
        patch.fromDir = src;
        patch.outFile = temp.path() / "patch.zip";
        const auto patched = tvpack::BuildPatch(patch);
        EXPECT_FALSE(patched.ok);
        EXPECT_NE(patched.error.find(c.problem), std::string::npos) << patched.error;
        EXPECT_FALSE(fs::exists(temp.path() / "patch.zip"));
    }
}

TEST(SourceTreeErrors, LinksToFilesArePackedAndLinksToDirectoriesSkipped) {
    DataTempDir temp;
    const fs::path src = temp.path() / "src";
    WriteFile(src / "files/real.txt", "real");
    fs::create_symlink(src / "files/real.txt", src / "files/alias.txt");
    // The link points at the directory that holds it, so a walk that followed directory links
    // would descend through files/loop/loop and so on.
    fs::create_directory_symlink(src / "files", src / "files/loop");
    tvpack::BuildOptions build;
    build.srcDir = src;
    build.outDir = temp.path() / "out";
    const auto built = tvpack::BuildPack(std::move(build));
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(built.files, 3u);  // real.txt, alias.txt and the manifest bundle
}

TEST(SourceTreeErrors, BadBundleConfigJsonSaysWhere) {
    DataTempDir temp;
    const fs::path src = temp.path() / "src";
    WriteFile(src / "bundles/ui/bundle.json", "{\"dependencies\": [\"common\",\n");
    tvpack::BuildOptions build;
    build.srcDir = src;
    build.outDir = temp.path() / "out";
    const auto built = tvpack::BuildPack(std::move(build));
    EXPECT_FALSE(built.ok);
    EXPECT_NE(
        built.error.find((src / "bundles/ui/bundle.json").string() + ": bad JSON: parse error at line 2"),
        std::string::npos)
        << built.error;
    // The JSON library starts its exception texts with "[json.exception."; the user should see
    // only the position and the cause.
    EXPECT_EQ(built.error.find("json.exception"), std::string::npos) << built.error;
}

TEST(PlayerSetupErrors, FatalSetupProblemsAreNamed) {
    DataTempDir temp;
    const fs::path content = temp.path() / "content";
    fs::create_directories(content);
    // This regular file serves two cases: as a content path of the wrong kind, and as the parent
    // of "plain/sub", which cannot be created beneath a file.
    WriteFile(temp.path() / "plain", "x");
    struct Case {
        std::string contentDir;
        std::string dataRoot;
        std::string resourcesDir;
        const char* error;
    } cases[] = {
        {(temp.path() / "missing").string(), (temp.path() / "d1").string(), "",
         "content directory not found"},
        {(temp.path() / "plain").string(), (temp.path() / "d2").string(), "",
         "content path is not a directory"},
        {content.string(), (temp.path() / "plain/sub").string(), "", "cannot create the data root"},
        {content.string(), (temp.path() / "d3").string(), (temp.path() / "nores").string(),
         "resources directory not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        tvshell::PlayerOptions options;
        options.contentDir = c.contentDir;
        options.dataRoot = c.dataRoot;
        // Cases without a resources directory leave the option at its default instead of assigning
        // an empty path.
        if (!c.resourcesDir.empty()) {
            options.resourcesDir = c.resourcesDir;
        }
        engine::Platform platform;
        // A new platform and error string per case keep an earlier message from satisfying a later
        // check.
        std::string error;
        EXPECT_FALSE(tvshell::PreparePlatform(options, platform, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
