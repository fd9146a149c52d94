/*
 * Runs tvpack end to end over plain files and Lua scripts, through BuildPack and through the
 * command line. The fixture owns a temporary directory with src and out inside it; a test fills
 * src, builds, and reads the pack, its digest and the patch info back from out. Packs are checked
 * by decoding them, by extracting them with the player's extractor and by unpacking them with the
 * tool. The refusal tests compare error text and exit status, and some also check that an earlier
 * pack is still in place.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "shell/DataPack.h"
#include "shell/DataPackExtractor.h"
#include "shell/XXT.h"
#include "shell/ZIP2.h"
#include "tests/shell/DataTempDir.h"
#include "tools/tvpack/Cli.h"
#include "tools/tvpack/PackBuilder.h"

namespace {

namespace fs = std::filesystem;
using TvFramework::testing::DataTempDir;
using TvFramework::testing::ReadFileBytes;
using TvFramework::testing::ReadFileText;
using TvFramework::testing::WriteFile;

// Nothing is written under src or out until a test does so, which lets a test start from a missing
// tree, a missing output or an earlier pack as it needs.
class TvPackTest : public ::testing::Test {
  protected:
    // Only some of these tests load bundles, but loaded bundles are global to the process, so the
    // cleanup runs after each one and keeps them from reaching the next.
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::AssetRegistry::Collect();
    }

    DataTempDir temp;
    fs::path src() const { return temp.path() / "src"; }
    fs::path out() const { return temp.path() / "out"; }

    void WriteSampleTree() {
        WriteFile(src() / "files/b.txt", "bee");
        // The length 3 is needed: the data begins with a zero byte, and a string built from the
        // pointer alone would be empty.
        WriteFile(src() / "files/a/deep/c.bin", std::string("\0\1\2", 3));
        // The name is a Chinese character spelled as its UTF-8 bytes. Its first byte, E4, is above
        // any ASCII letter, so this file sorts last in the pack.
        WriteFile(src() / "files/\xE4\xB8\xAD.txt", "zhong");
        // A file with no content must still get its own record and come back as an empty file.
        WriteFile(src() / "files/empty", "");
    }

    // Takes options by value and overwrites srcDir and outDir, so tests set only what they are
    // about. The parameter is moved on, which options holding producers need because those are
    // unique pointers.
    tvpack::BuildResult Build(tvpack::BuildOptions options = {}) {
        options.srcDir = src();
        options.outDir = out();
        return tvpack::BuildPack(std::move(options));
    }
};

TEST_F(TvPackTest, PacksFilesSortedWithDigestAndPatchInfo) {
    WriteSampleTree();
    tvpack::BuildOptions options;
    options.buildId = 12;
    options.patchId = 3;
    const auto result = Build(std::move(options));
    ASSERT_TRUE(result.ok) << result.error;
    // The four sample files and the manifest bundle.
    EXPECT_EQ(result.files, 5u);

    const auto pack = ReadFileBytes(out() / "data.tavrekosh");
    const auto entries = TvFramework::DataPack::Decode(pack);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    // The manifest bundle comes with every pack: the boot waits for it.
    EXPECT_EQ(names, (std::vector<std::string>{"PublishAssets", "a/deep/c.bin", "b.txt", "empty",
                                               "\xE4\xB8\xAD.txt"}));
    // Indexes follow the sorted order checked just above: 0 is PublishAssets, 1 is a/deep/c.bin
    // and 2 is b.txt.
    EXPECT_EQ(entries[1].content, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(std::string(entries[2].content.begin(), entries[2].content.end()), "bee");

    const std::string digest = ReadFileText(out() / "fileInfoMD5.tavrekoshinfo");
    // The digest covers the whole pack file as it lies on disk, and the file holds the 32 hex
    // digits with no line end, or the size check below would fail.
    EXPECT_EQ(digest, tvpack::Md5Hex(pack));
    EXPECT_EQ(digest, result.digest);
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);

    const auto info = nlohmann::json::parse(ReadFileText(out() / "patch_info.json"));
    EXPECT_EQ(info["B_ID"], 12);
    EXPECT_EQ(info["P_ID"], 3);
    // A leftover .part file would mean that the finished pack was not moved into its final place.
    EXPECT_FALSE(fs::exists(out() / "data.tavrekosh.part"));
}

// Checks repeatability first, then feeds the same bytes to the extractor the player uses and
// compares the results with the sources.
TEST_F(TvPackTest, SameTreeGivesTheSamePackAndExtractsBackToIt) {
    WriteSampleTree();
    ASSERT_TRUE(Build().ok);
    EXPECT_FALSE(fs::exists(out() / "patch_info.json")) << "no ids, no patch info";
    const auto first = ReadFileBytes(out() / "data.tavrekosh");
    ASSERT_TRUE(Build().ok);
    EXPECT_EQ(ReadFileBytes(out() / "data.tavrekosh"), first);

    // Ends with a slash because file names are appended to it directly.
    const std::string target = temp.dir() + "Game/12/";
    TvFramework::DataPackExtractor extractor(first, target);
    // Each call does one step of the work. A failure also has to make Done() true, or this loop
    // would not end, so Failed() is asked only afterwards.
    while (!extractor.Done()) {
        extractor.ExtractNext();
    }
    ASSERT_FALSE(extractor.Failed()) << extractor.Error();
    // Lists the source files only. PublishAssets is extracted too, but it has no source file to
    // compare with.
    for (const char* name : {"b.txt", "a/deep/c.bin", "\xE4\xB8\xAD.txt", "empty"}) {
        EXPECT_EQ(ReadFileBytes(target + name), ReadFileBytes(src() / "files" / name)) << name;
    }
}

// Replaces the bundle writer with one that records what it is given, so the names and bytes of the
// scripts can be checked before any bundle format is involved.
TEST_F(TvPackTest, LuaScriptsGoThroughTheBundleWriterEnciphered) {
    WriteFile(src() / "lua/GameMain.lua", "print('main')");
    WriteFile(src() / "lua/ui/Dialog.lua", "return {}");
    WriteFile(src() / "lua/notes.txt", "not a script");
    std::vector<tvpack::LuaScriptAsset> seen;
    // Overwrites seen on each build and returns a single byte as the bundle, which is easy to
    // recognise in the pack afterwards.
    const auto writer = [&seen](const std::vector<tvpack::LuaScriptAsset>& assets,
                                std::vector<uint8_t>& bundle, std::string&) {
        seen = assets;
        bundle = {'B'};
        return true;
    };
    for (const bool byteMode : {false, true}) {
        SCOPED_TRACE(byteMode ? "byte mode" : "enciphered");
        tvpack::BuildOptions options;
        options.luaBundleWriter = writer;
        options.byteMode = byteMode;
        options.key = "sekrit";
        const auto result = Build(std::move(options));
        ASSERT_TRUE(result.ok) << result.error;
        // notes.txt lies in the lua folder as well, but only the two .lua files count as scripts.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].assetName, "GameMain.lua.bytes");
        EXPECT_EQ(seen[1].assetName, "ui_Dialog.lua.bytes");
        const std::vector<uint8_t> key = {'s', 'e', 'k', 'r', 'i', 't'};
        const std::string plain = "print('main')";
        // In byte mode the scripts are stored as they are. Otherwise they have to be deciphered
        // with the key given in the options, here as bytes. Wrapping the plain bytes in an
        // optional gives both branches one type.
        const auto stored = byteMode ? std::optional(seen[0].bytes) : XXT::Decrypt(seen[0].bytes, key);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(std::string(stored->begin(), stored->end()), plain);
        if (!byteMode) {
            // Guards against a writer that is handed plain text although enciphering was asked
            // for.
            EXPECT_NE(std::string(seen[0].bytes.begin(), seen[0].bytes.end()), plain);
        }
        const auto entries = TvFramework::DataPack::Decode(ReadFileBytes(out() / "data.tavrekosh"));
        // There is no files/ folder in this tree, so the pack holds the manifest bundle, which
        // sorts first, and the script bundle.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].name, "lua.vexab");
        EXPECT_EQ(entries[1].content, std::vector<uint8_t>{'B'});
    }
}

// The player's loader asks the bundle for ScriptAssetName(path), path given with or without
// ".lua", and deciphers what it gets unless in byte mode.
TEST_F(TvPackTest, LuaBundleAnswersTheLoadersLookupsWithTheScripts) {
    const std::vector<std::pair<std::string, std::string>> scripts = {
        {"GameMain.lua", "print('main')"},
        {"ui/Dialog.lua", "return 'dialog'"},
        {"a/b/Deep.lua", "return 3"},
    };
    for (const auto& [path, text] : scripts) {
        WriteFile(src() / "lua" / path, text);
    }
    WriteFile(src() / "lua/notes.txt", "not a script");
    // Lies outside src, as the binding scripts come from a folder of their own. They end up in the
    // same bundle as the game's scripts.
    const fs::path binding = temp.path() / "binding";
    WriteFile(binding / "LuaBinding/Vector3.lua", "Vector3 = {}");
    const std::vector<std::pair<std::string, std::string>> lookups = {
        {"GameMain", "print('main')"},
        {"GameMain.lua", "print('main')"},
        {"ui/Dialog", "return 'dialog'"},
        {"ui/Dialog.lua", "return 'dialog'"},
        {"a/b/Deep", "return 3"},
        {"LuaBinding/Vector3", "Vector3 = {}"},
        {"LuaBinding/Vector3.lua", "Vector3 = {}"},
    };
    const std::vector<uint8_t> key = {'s', 'e', 'k', 'r', 'i', 't'};
    const std::vector<uint8_t> wrongKey = {'5', 'q', 'e'};
    for (const bool byteMode : {false, true}) {
        SCOPED_TRACE(byteMode ? "byte mode" : "enciphered");
        tvpack::BuildOptions options;
        options.byteMode = byteMode;
        options.key = "sekrit";
        options.bindingLuaDir = binding;
        const auto result = Build(std::move(options));
        ASSERT_TRUE(result.ok) << result.error;
        std::vector<uint8_t> bundleBytes;
        // Copying the bundle's content out is enough. If the pack had no such entry, bundleBytes
        // would stay empty and the load below would be reported as failed.
        for (auto& entry : TvFramework::DataPack::Decode(ReadFileBytes(out() / "data.tavrekosh"))) {
            if (entry.name == "lua.vexab") {
                bundleBytes = std::move(entry.content);
            }
        }
        std::string error;
        engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bundleBytes, &error);
        ASSERT_NE(bundle, nullptr) << error;
        // Three game scripts and one binding script; notes.txt is left out.
        EXPECT_EQ(bundle->GetAllAssetNames().size(), 4u);
        for (const auto& [lookup, plain] : lookups) {
            SCOPED_TRACE(lookup);
            // Goes through the same naming function as the packer, so "ui/Dialog" and
            // "ui/Dialog.lua" both ask for ui_Dialog.lua.bytes.
            const std::string name = tvpack::LuaBundleProducer::ScriptAssetName(lookup);
            auto* asset = bundle->LoadAsset<engine::TextAsset>(name, engine::AssetType::Text);
            ASSERT_NE(asset, nullptr) << name;
            if (byteMode) {
                EXPECT_EQ(asset->text(), plain);
                continue;
            }
            EXPECT_NE(asset->text(), plain);
            const auto deciphered = XXT::Decrypt(asset->bytes(), key);
            ASSERT_TRUE(deciphered.has_value());
            EXPECT_EQ(std::string(deciphered->begin(), deciphered->end()), plain);
            const auto wrong = XXT::Decrypt(asset->bytes(), wrongKey);
            // Deciphering with a wrong key may fail outright or give other bytes; both are
            // accepted, and only getting the script back is not.
            EXPECT_TRUE(!wrong || std::string(wrong->begin(), wrong->end()) != plain);
        }
        // Unloads this pass's bundle before the other mode builds and loads its own.
        bundle->Unload(true);
    }
}

// Turning slashes into underscores can give two scripts one asset name, and the loader could then
// find only one of them. The build must refuse such trees instead of choosing.
TEST_F(TvPackTest, RefusesScriptsThatTheLoaderCouldNotTellApart) {
    const fs::path binding = temp.path() / "binding";
    struct Case {
        const char* what;
        std::vector<std::string> gameScripts;
        std::vector<std::string> bindingScripts;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"slash and underscore", {"ui/Dialog.lua", "ui_Dialog.lua"}, {}, "two scripts map to the asset name"},
        {"names differing in case",
         {"ui/Dialog.lua", "UI/dialog.lua"},
         {},
         "two scripts map to the asset name"},
        {"game script hiding a binding script",
         {"LuaBinding/Vector3.lua"},
         {"LuaBinding/Vector3.lua"},
         "LuaBinding_Vector3.lua.bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(src());
        fs::remove_all(binding);
        // The folder is made even for cases without binding scripts, because a binding folder that
        // does not exist is an error of its own, checked after the loop.
        fs::create_directories(binding);
        for (const auto& path : c.gameScripts) {
            WriteFile(src() / "lua" / path, "return 1");
        }
        for (const auto& path : c.bindingScripts) {
            WriteFile(binding / path, "return 2");
        }
        tvpack::BuildOptions options;
        options.bindingLuaDir = binding;
        const auto result = Build(std::move(options));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
    // The tree now holds valid game scripts and the only thing wrong is the binding folder, so the
    // message has to name the option that sets it.
    WriteFile(src() / "lua/GameMain.lua", "return 1");
    tvpack::BuildOptions missing;
    missing.bindingLuaDir = temp.path() / "no-such-dir";
    const auto result = Build(std::move(missing));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("--binding-lua"), std::string::npos) << result.error;
}

// The rule in three steps: a trailing ".lua" is dropped if present, each slash becomes an
// underscore, and ".lua.bytes" is added. So "a/b" and "a/b.lua" meet in one name.
TEST_F(TvPackTest, ScriptAssetNamesFollowTheLoadersRule) {
    EXPECT_EQ(tvpack::LuaBundleProducer::ScriptAssetName("a/b.lua"), "a_b.lua.bytes");
    EXPECT_EQ(tvpack::LuaBundleProducer::ScriptAssetName("a/b"), "a_b.lua.bytes");
    EXPECT_EQ(tvpack::LuaBundleProducer::ScriptAssetName("x/y/z.lua"), "x_y_z.lua.bytes");
}

// A build that fails while collecting or reading files must leave the earlier pack byte for byte
// as it was.
TEST_F(TvPackTest, RefusesBadTreesAndKeepsThePreviousOutput) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"name not UTF-8", [](const fs::path& s) { WriteFile(s / "files/bad\xFF.txt", "x"); }, "UTF-8"},
        {"unreadable file",
         [](const fs::path& s) {
             WriteFile(s / "files/locked.txt", "x");
             // Taking away the permissions does not hinder the later clean-up, since deleting a
             // file needs write access to its folder and not to the file.
             fs::permissions(s / "files/locked.txt", fs::perms::none);
         },
         "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(src());
        WriteFile(src() / "files/ok.txt", "ok");
        ASSERT_TRUE(Build().ok);
        const auto before = ReadFileBytes(out() / "data.tavrekosh");
        c.make(src());
        // Checked after the change is made, because only the read in the build depends on the
        // user; for root it would succeed and the case would prove nothing.
        if (std::string(c.what) == "unreadable file" && ::geteuid() == 0) {
            continue;  // root reads it anyway
        }
        const auto result = Build();
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        EXPECT_EQ(ReadFileBytes(out() / "data.tavrekosh"), before);
    }
}

TEST_F(TvPackTest, RefusesOverlongAndDuplicateGeneratedNames) {
    // Puts entries with chosen names straight into the pack. This reaches names that a real folder
    // could not hold: a file system has no two files of one name and does not allow names this
    // long.
    class Producer final : public tvpack::PackProducer {
      public:
        explicit Producer(std::vector<std::string> names) : names_(std::move(names)) {}
        std::string Name() const override { return "test"; }
        bool Produce(const tvpack::PackContext&, std::vector<tvpack::PackItem>& items,
                     std::string&) override {
            for (const auto& name : names_) {
                items.push_back({name, {}, {1}, "generated"});
            }
            return true;
        }

      private:
        std::vector<std::string> names_;
    };
    // The source folder must exist even though nothing is read from it, since a missing one is
    // refused before the names are looked at.
    fs::create_directories(src());
    // 65536 is one more than the longest name allowed. "../up" would land outside the target
    // folder when extracted, so it is refused at pack time.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{std::string(65536, 'n')}, "longer than 65535"},
        {{"same", "same"}, "two files named same"},
        {{"../up"}, "cannot be extracted"},
    };
    for (const auto& [names, message] : cases) {
        tvpack::BuildOptions options;
        options.producers.push_back(std::make_unique<Producer>(names));
        const auto result = Build(std::move(options));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
    }
    // The other side of the limit: 65535 characters, exactly the maximum, must still pack.
    tvpack::BuildOptions longest;
    longest.producers.push_back(
        std::make_unique<Producer>(std::vector<std::string>{std::string(65535, 'n')}));
    EXPECT_TRUE(Build(std::move(longest)).ok);
}

TEST_F(TvPackTest, ReportsProgressForLargePacks) {
    // Nine files and the manifest bundle.
    for (int i = 0; i < 9; ++i) {
        WriteFile(src() / "files" / std::string("f").append(std::to_string(i)), "x");
    }
    std::vector<std::string> lines;
    tvpack::BuildOptions options;
    options.info = [&lines](const std::string& line) { lines.push_back(line); };
    // Ten files are more than 5, so progress is reported: after the 4th and the 8th, and once more
    // at the end, because 10 is not a multiple of 4.
    options.progressAbove = 5;
    options.progressEvery = 4;
    ASSERT_TRUE(Build(std::move(options)).ok);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"packed 4/10 files", "packed 8/10 files", "packed 10/10 files"}));
}

// Checks the unpack command against the sources first, then with three paths that are no usable
// pack. Each must give status 1 and a message of its own.
TEST_F(TvPackTest, UnpackWritesEveryRecordAndNamesWhatIsWrongWithABadPack) {
    WriteSampleTree();
    ASSERT_TRUE(Build().ok);
    const fs::path pack = out() / "data.tavrekosh";
    std::ostringstream info, none;
    ASSERT_EQ(tvpack::RunCli({"unpack", "--pack", pack.string(), "--out", temp.dir() + "files"}, info, none),
              0)
        << none.str();
    for (const char* name : {"b.txt", "a/deep/c.bin", "\xE4\xB8\xAD.txt", "empty"}) {
        EXPECT_EQ(ReadFileBytes(temp.path() / "files" / name), ReadFileBytes(src() / "files" / name)) << name;
    }

    const auto bytes = ReadFileBytes(pack);
    // Nine bytes reach into the first record but do not finish it, so the error has to name file
    // 1.
    WriteFile(temp.path() / "short.pack", std::string(bytes.begin(), bytes.begin() + 9));
    fs::create_directories(temp.path() / "a-directory");
    const std::pair<fs::path, const char*> cases[] = {
        {temp.path() / "short.pack", "short.pack: extract error: data pack truncated in file 1 of "},
        {temp.path() / "missing.pack", "cannot open"},
        {temp.path() / "a-directory", "not a regular file"},
    };
    for (const auto& [bad, message] : cases) {
        std::ostringstream ignored, err;
        EXPECT_EQ(
            tvpack::RunCli({"unpack", "--pack", bad.string(), "--out", temp.dir() + "bad"}, ignored, err), 1);
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    }
}

// Runs the commands as a user types them. Status 2 stands for a wrong command line, 1 for a build
// that could not be done and 0 for success.
TEST_F(TvPackTest, CommandLine) {
    WriteSampleTree();
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* stderrText;
    };
    // The successful cases leave the files that are read after the loop: the build with ids 7 and
    // 0 writes patch_info.json, and the patch command writes p.zip. Patch id 0 is a valid id, not
    // a missing one.
    const std::vector<Case> cases = {
        {{}, 2, "no command"},
        {{"bogus"}, 2, "unknown command"},
        {{"build", "--src", src().string()}, 2, "--out"},
        {{"build", "--src", src().string(), "--out", out().string(), "--build-id", "3"}, 2, "go together"},
        {{"build", "--src", src().string(), "--out", out().string(), "--build-id", "x", "--patch-id", "1"},
         2,
         "decimal"},
        {{"build", "--src", src().string(), "--out", out().string(), "--from", "x"}, 2, "unknown option"},
        {{"build", "--src", src().string(), "--out", out().string(), "--binding-lua", ""},
         2,
         "--binding-lua"},
        {{"build", "--src", (temp.path() / "missing").string(), "--out", out().string()},
         1,
         "does not exist"},
        {{"build", "--src", src().string(), "--out", out().string(), "--build-id", "7", "--patch-id", "0"},
         0,
         ""},
        {{"patch", "--from", (src() / "files").string(), "--out", (temp.path() / "p.zip").string()}, 0, ""},
    };
    for (const Case& c : cases) {
        // These streams hide the fixture's out() inside the loop only; the paths in the table were
        // made before it, and the checks after it use the directory again.
        std::ostringstream out, err;
        EXPECT_EQ(tvpack::RunCli(c.args, out, err), c.exit) << ::testing::PrintToString(c.args) << err.str();
        EXPECT_NE(err.str().find(c.stderrText), std::string::npos) << err.str();
    }
    EXPECT_EQ(nlohmann::json::parse(ReadFileText(out() / "patch_info.json"))["B_ID"], 7);
    // The archive holds what lies under files/ with folders as entries of their own, and no
    // PublishAssets, which belongs to packs. The names are sorted here, so their order in the
    // archive is not part of the check.
    auto entries = ZIP2::listEntries((temp.path() / "p.zip").string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"a/", "a/deep/", "a/deep/c.bin", "b.txt", "empty",
                                                 "\xE4\xB8\xAD.txt"}));

    std::ostringstream help, none;
    // Help that was asked for is a success and goes to the first stream. The words checked are the
    // commands, the options and two names from the tree's layout, so dropping one from the text
    // fails the test.
    EXPECT_EQ(tvpack::RunCli({"--help"}, help, none), 0);
    for (const char* option : {"build", "patch", "--src", "--out", "--build-id", "--patch-id", "--byte-mode",
                               "--key", "--binding-lua", "--from", "--help", "bundles/", "PublishAssets"}) {
        EXPECT_NE(help.str().find(option), std::string::npos) << option;
    }
}

}  // namespace
