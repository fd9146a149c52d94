/*
 * Runs the boot frame by frame against real files and checks the recorded steps, the log and what
 * lies on disk afterwards. BootTest adds Main to a node directly and covers extraction, the stored
 * digest, build directories, reboots and staged patches. HostTest instead goes through
 * Main::LoadGame, with a scene provider that builds the start-up node. Tests with several runs
 * depend on RestartProcess keeping the files while trace and log start empty. The frame counts
 * matter, since extraction is spread over frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "BootFixture.h"
#include "boot/GameManager.h"
#include "boot/Main.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/SceneManager.h"
#include "shell/DataPack.h"
#include "shell/EventDispatcher.h"
#include "shell/GameEvent.h"
#include "shell/ZipInstall.h"

namespace TvFramework {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class BootTest : public testing::BootFixture {
  protected:
    // PatchDataPath is asked on each call, so the result follows the patch root: with build 12
    // active the same name resolves below "12/".
    std::string DataFile(const std::string& name) const { return RuntimeEnv::PatchDataPath() + name; }
};

TEST_F(BootTest, StandaloneBootRunsItsPhasesInOrder) {
    // A pack of one file asks for the manifest in frame 4. The 24 files here give two progress
    // events, each adding a frame, and the manifest operation takes none, hence startLua@6.
    WritePackage(24);
    CreateStartupNode();
    Frames(8);
    EXPECT_THAT(trace, ElementsAre("addManagers", "event:1:正在准备游戏", "event:2:", "event:2:",
                                   "initializeManifest:PublishAssets", "initialize:true", "startLua@6"));
    EXPECT_EQ(testing::ReadFile(DataFile("dir/file23.txt")), "file 23");
    EXPECT_EQ(testing::ReadFile(DataFile("fileInfoMD5.tavrekoshinfo")), "digest-1");
    EXPECT_TRUE(log->Contains("------> extract start <------"));
    EXPECT_TRUE(log->Contains("md5不相同"));
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_TRUE(Main::gameMgr);
    EXPECT_EQ(Main::gameMgr->node()->scene(), engine::SceneManager::DontDestroyOnLoadScene());
}

// The pack is fetched from the Android package into memory and read from its file elsewhere;
// the frames, the announcements and the files are the same.
TEST_F(BootTest, EveryPlatformExtractsInTheSameFrames) {
    for (const auto kind : {engine::PlatformKind::Desktop, engine::PlatformKind::Android, engine::PlatformKind::IOS}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // ContentDir depends on the current platform, so the platform is chosen before the package
        // is written.
        UsePlatform(kind);
        fs::remove_all(RuntimeEnv::DataPath());
        RestartProcess();
        WritePackage(24);
        CreateStartupNode();
        Frames(8);
        EXPECT_EQ(Events(GameEvent::LOADING_PROGRESS).size(), 2u);
        EXPECT_EQ(trace.back(), "startLua@6");
        EXPECT_EQ(testing::ReadFile(DataFile("dir/file23.txt")), "file 23");
        EXPECT_EQ(testing::ReadFile(DataFile("fileInfoMD5.tavrekoshinfo")), "digest-1");
    }
}

TEST_F(BootTest, ProgressIsAnnouncedOncePerTwelveFiles) {
    // The count is the whole part of files / 12: 11 files give none and 25 give two, with the last
    // file unannounced. An empty pack is still a complete one, so its digest is stored and Lua
    // starts.
    const std::pair<int, int> cases[] = {{0, 0}, {11, 0}, {12, 1}, {24, 2}, {25, 2}};
    for (auto [files, announcements] : cases) {
        SCOPED_TRACE(files);
        // Every case uses the same default digest, so data left by the previous case would match
        // and the extraction under test would be skipped.
        fs::remove_all(RuntimeEnv::DataPath());
        RestartProcess();
        WritePackage(files);
        CreateStartupNode();
        Frames(6);
        EXPECT_EQ(Events(GameEvent::LOADING_PROGRESS).size(), static_cast<size_t>(announcements));
        EXPECT_TRUE(fs::exists(DataFile("fileInfoMD5.tavrekoshinfo")));
        EXPECT_EQ(trace.back().rfind("startLua", 0), 0u);
    }
}

TEST_F(BootTest, UnchangedDigestSkipsTheExtraction) {
    // The digest is opaque: a byte-order mark in front is part of it, on both sides.
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& digest : {std::string("digest-1"), bom + "digest-1"}) {
        SCOPED_TRACE(digest);
        fs::remove_all(RuntimeEnv::DataPath());
        RestartProcess();
        WritePackage(3, digest);
        CreateStartupNode();
        Frames(4);
        // The deleted file is the probe: an extraction in the second run would bring it back.
        fs::remove(DataFile("dir/file1.txt"));
        RestartProcess();
        CreateStartupNode();
        Frames(4);
        // Neither log text is contained in the other, so the two checks are independent of each
        // other.
        EXPECT_TRUE(log->Contains("md5相同"));
        EXPECT_FALSE(log->Contains("md5不相同"));
        EXPECT_FALSE(fs::exists(DataFile("dir/file1.txt")));
        EXPECT_THAT(trace, ElementsAre("addManagers", "event:1:正在准备游戏",
                                       "initializeManifest:PublishAssets", "initialize:true", "startLua@2"));
    }
}

TEST_F(BootTest, EditorSimulationGoesStraightToTheManifest) {
    // RestartProcess resets RuntimeEnv, so the modes are set after SetUp and before the first
    // frame.
    RuntimeEnv::SetEditorMode(true);
    RuntimeEnv::SetSimulateMode(true);
    manifestFramesLeft = -1;  // and no operation: the Lua start follows in the same frame
    // With 30 files an extraction would leave two progress events in trace, so their absence shows
    // that the pack was not touched.
    WritePackage(30);
    CreateStartupNode();
    Frames(1);
    EXPECT_THAT(trace, ElementsAre("addManagers", "event:1:正在准备游戏", "initializeManifest:PublishAssets",
                                   "initialize:true", "startLua@1"));
    EXPECT_FALSE(log->Contains("------> extract start <------"));
}

TEST_F(BootTest, TheBootWaitsForTheManifestOperation) {
    manifestFramesLeft = 3;
    WritePackage(1);
    CreateStartupNode();
    Frames(8);
    // Frame 4 extracts the one file and asks for the manifest; its operation ends in frame 7.
    EXPECT_EQ(trace.back(), "startLua@7");
}

TEST_F(BootTest, BrokenPacksStopTheBootAndKeepTheDigest) {
    struct Case {
        const char* name;
        std::vector<uint8_t> pack;
        const char* logged;
    };
    auto packOf = [](std::vector<DataPack::Entry> entries) { return DataPack::Encode(entries); };
    // In both packs an intact a.txt comes first, so its presence later proves that the extraction
    // had begun before it failed. Cutting two bytes off the end leaves b.txt incomplete.
    std::vector<uint8_t> truncated = packOf({{"a.txt", {'a'}}, {"b.txt", {'b', 'b', 'b'}}});
    truncated.resize(truncated.size() - 2);
    // The second name climbs out of the directory being extracted into, so it must be refused
    // although its data is complete.
    std::vector<uint8_t> traversal = packOf({{"a.txt", {'a'}}, {"../escape.txt", {'x'}}});
    const Case cases[] = {{"truncated", truncated, "E"}, {"traversal", traversal, ".."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(RuntimeEnv::DataPath());
        RestartProcess();
        testing::WriteFile(ContentDir() + "data.tavrekosh", std::string(c.pack.begin(), c.pack.end()));
        testing::WriteFile(ContentDir() + "fileInfoMD5.tavrekoshinfo", "new");
        CreateStartupNode();
        Frames(5);
        EXPECT_EQ(testing::ReadFile(DataFile("a.txt")), "a");
        // The digest is stored only after the last file is out. Stored earlier, it would make the
        // next start skip a pack that was never fully extracted.
        EXPECT_FALSE(fs::exists(DataFile("fileInfoMD5.tavrekoshinfo")));
        EXPECT_FALSE(fs::exists(RuntimeEnv::DataPath() + "../escape.txt"));
        EXPECT_FALSE(log->Messages(engine::LogLevel::Error).empty());
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& t) { return t.rfind("initializeManifest", 0) == 0; }),
                  0);
    }
}

TEST_F(BootTest, MissingPackIsAnErrorAndTheBootStops) {
    // Only the digest is written. It differs from the stored state, so the boot goes on to look
    // for the pack and fails there.
    testing::WriteFile(ContentDir() + "fileInfoMD5.tavrekoshinfo", "x");
    CreateStartupNode();
    Frames(4);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "data.tavrekosh"));
    EXPECT_THAT(trace, ElementsAre("addManagers", "event:1:正在准备游戏"));
}

TEST_F(BootTest, ANewBuildIdExtractsIntoItsOwnDirectory) {
    WritePackage(2);
    WritePatchInfo(12, 3);
    CreateStartupNode();
    Frames(4);
    // The directory comes from the build id alone; patch id 3 does not appear in it.
    EXPECT_EQ(RuntimeEnv::patchRoot, "12/");
    EXPECT_TRUE(fs::exists(RuntimeEnv::DataPath() + "12/dir/file1.txt"));
    EXPECT_TRUE(log->Contains("patchRoot:" + RuntimeEnv::DataPath() + "12/"));
}

TEST_F(BootTest, RebootRestartsLuaWithoutExtractingOrLoadingEvents) {
    WritePackage(2);
    WritePatchInfo(12, 3);
    CreateStartupNode();
    Frames(4);
    // Everything from the first boot is dropped, so the checks below see only what the reboot
    // does.
    trace.clear();
    log->Clear();
    EventDispatcher::DispatchEvent(GameEvent::REBOOT_GAME, std::string("ignored"));
    // Both lines are logged while the event is being dispatched, before another frame runs.
    EXPECT_EQ(log->Count("------> OnReboot <------"), 2u);
    Frames(3);
    // The old manifest is unloaded before it is initialized again. There is no addManagers and no
    // loading event, and Lua is restarted rather than started.
    EXPECT_THAT(trace, ElementsAre("unloadManifest:PublishAssets", "initializeManifest:PublishAssets",
                                   "initialize:true", "restartLua"));
    EXPECT_FALSE(log->Contains("extract start"));
    EXPECT_EQ(RuntimeEnv::patchRoot, "12/");
}

TEST_F(BootTest, RebootAppliesANewPatchRecord) {
    WritePackage(2);
    WritePatchInfo(12, 3);
    CreateStartupNode();
    Frames(4);
    // The scripts installed a patch older than the package's: the reboot's check deletes
    // the build directory, and a reboot never extracts it again.
    testing::WriteFile(AppConst::PatchRecordFile(), R"({"bid":12,"pid":2})");
    // The record names patch 2 of build 12 while the package carries patch 3 of the same build, so
    // the patch id alone decides that the directory goes.
    EventDispatcher::DispatchEvent(GameEvent::REBOOT_GAME);
    Frames(2);
    EXPECT_FALSE(fs::exists(RuntimeEnv::DataPath() + "12"));
    EXPECT_EQ(trace.back(), "restartLua");
}

// The package goes back to the digest stored before a failed extraction: the files are then a
// mix of two packs, and only a full extraction may vouch for them again.
TEST_F(BootTest, AFailedExtractionLeavesNoDigestToMatchAgain) {
    WritePackage(30, "old");
    CreateStartupNode();
    Frames(8);
    // The last part of the test needs this: unless "old" was stored once, finding no match later
    // would prove nothing.
    ASSERT_EQ(testing::ReadFile(DataFile("fileInfoMD5.tavrekoshinfo")), "old");

    RestartProcess();
    std::vector<DataPack::Entry> entries;
    for (int i = 0; i < 30; ++i) {
        entries.push_back({"dir/file" + std::to_string(i) + ".txt", {'n', 'e', 'w'}});
    }
    std::vector<uint8_t> truncated = DataPack::Encode(entries);
    // Half of the pack is enough for the first files to come out with the new text, while the
    // later ones keep the text of the first run.
    truncated.resize(truncated.size() / 2);
    testing::WriteFile(ContentDir() + "data.tavrekosh", std::string(truncated.begin(), truncated.end()));
    testing::WriteFile(ContentDir() + "fileInfoMD5.tavrekoshinfo", "new");
    CreateStartupNode();
    Frames(8);
    ASSERT_EQ(testing::ReadFile(DataFile("dir/file0.txt")), "new");
    // The earlier digest must be gone as well. If "old" had stayed, the third start would match
    // it, skip the extraction and run on the mixed files.
    EXPECT_FALSE(fs::exists(DataFile("fileInfoMD5.tavrekoshinfo")));

    RestartProcess();
    WritePackage(30, "old");
    CreateStartupNode();
    Frames(8);
    EXPECT_TRUE(log->Contains("md5不相同"));
    // All 30 files are read, because the failed run replaced only some of them and a check of one
    // file could miss a leftover.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(testing::ReadFile(DataFile("dir/file" + std::to_string(i) + ".txt")),
                  "file " + std::to_string(i));
    }
    EXPECT_EQ(testing::ReadFile(DataFile("fileInfoMD5.tavrekoshinfo")), "old");
}

// The installed package changes under a running extraction: a pack of several megabytes (the
// size a mapping would have been used for) shrinks after the first dozen files are out, to behind
// the extraction's position or into a later file. The process lives on, the boot stops with the
// reason, and what was written stays.
TEST_F(BootTest, APackCutShortDuringTheExtractionStopsTheBootAndKeepsWhatWasWritten) {
    constexpr size_t kFileBytes = 400000;
    std::vector<DataPack::Entry> entries;
    for (int i = 0; i < 30; ++i) {
        entries.push_back(
            {"dir/file" + std::to_string(i) + ".bin", std::vector<uint8_t>(kFileBytes, uint8_t(i))});
    }
    const std::vector<uint8_t> pack = DataPack::Encode(entries);
    // One record is a two-byte name length, the name, a four-byte data length and the data: 2 + 13
    // + 4 + 400000 = 400019 bytes for a one-digit file number. The pack has four bytes ahead of
    // the first record.
    const size_t record = 2 + entries[0].name.size() + 4 + kFileBytes;
    // The first cut lies in the third file, behind the twelve already extracted, so the thirteenth
    // is the first that cannot be read. The second cut is 4 + 15 * 400019 + 1000 = 6001289. Files
    // 10 to 14 have names one byte longer, so the sixteenth record starts at 6000294 and the cut
    // falls 995 bytes into it.
    const std::pair<size_t, int> cases[] = {{1000000, 13},
                                            {4 + 15 * record + 1000, 16}};  // cut, first file lost
    for (const auto& [cut, lost] : cases) {
        SCOPED_TRACE(cut);
        fs::remove_all(RuntimeEnv::DataPath());
        RestartProcess();
        testing::WriteFile(ContentDir() + "data.tavrekosh", std::string(pack.begin(), pack.end()));
        testing::WriteFile(ContentDir() + "fileInfoMD5.tavrekoshinfo", "new");
        CreateStartupNode();
        // Stops as soon as the first progress event appears, when twelve files are out and the
        // extraction is waiting for its next frame. The limit of ten frames keeps a boot that
        // announces nothing from looping forever.
        for (int frame = 0; frame < 10 && Events(GameEvent::LOADING_PROGRESS).empty(); ++frame) {
            Frames(1);
        }
        ASSERT_EQ(Events(GameEvent::LOADING_PROGRESS).size(), 1u);
        fs::resize_file(ContentDir() + "data.tavrekosh", cut);
        Frames(4);

        EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                                  "data pack truncated in file " + std::to_string(lost) + " of 30"))
            << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
        // The number in the message counts from one and the file names count from zero. For 13 the
        // complete files are file0 to file11, and file12 is the one lost.
        for (int i = 0; i < lost - 1; ++i) {
            EXPECT_EQ(fs::file_size(DataFile("dir/file" + std::to_string(i) + ".bin")), kFileBytes) << i;
        }
        // In the second case part of this file's record was still there, yet no partial file may
        // be left behind.
        EXPECT_FALSE(fs::exists(DataFile("dir/file" + std::to_string(lost - 1) + ".bin")));
        EXPECT_FALSE(fs::exists(DataFile("fileInfoMD5.tavrekoshinfo")));
        // Fifteen files at most come out, short of the 24 that a second event needs.
        EXPECT_EQ(Events(GameEvent::LOADING_PROGRESS).size(), 1u);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "initializeManifest:PublishAssets"), 0);
    }
}

TEST_F(BootTest, APackageWithoutDigestIsExtractedAtEveryStart) {
    for (const bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "empty digest file" : "no digest file");
        fs::remove_all(RuntimeEnv::DataPath());
        RestartProcess();
        // This writes an empty digest file; the first pass then removes it, so a missing and an
        // empty digest are held to the same behaviour.
        WritePackage(3, "");
        if (!emptyFile) {
            fs::remove(ContentDir() + "fileInfoMD5.tavrekoshinfo");
        }
        CreateStartupNode();
        Frames(4);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "the package has no content digest"));
        // Nothing is stored, so the next start has nothing to match and extracts again.
        EXPECT_FALSE(fs::exists(DataFile("fileInfoMD5.tavrekoshinfo")));
        // The same probe as for an unchanged digest, with the opposite result: here the file has
        // to come back.
        fs::remove(DataFile("dir/file1.txt"));
        RestartProcess();
        CreateStartupNode();
        Frames(4);
        EXPECT_TRUE(log->Contains("md5不相同"));
        EXPECT_EQ(testing::ReadFile(DataFile("dir/file1.txt")), "file 1");
        EXPECT_EQ(trace.back().rfind("startLua", 0), 0u);
    }
}

TEST_F(BootTest, ExtractionNeverWritesThroughALinkInsideTheDataRoot) {
    const std::string outside = engine::Platform::Current().dataPath + "/outside/";
    fs::create_directories(outside);
    fs::create_directories(RuntimeEnv::PatchDataPath());
    // The link stands where the pack's own directory would be created, so every file of the pack
    // would land outside if it were followed.
    fs::create_directory_symlink(outside, DataFile("dir"));
    WritePackage(30);
    CreateStartupNode();
    Frames(8);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "symbolic link dir"));
    EXPECT_FALSE(fs::exists(DataFile("fileInfoMD5.tavrekoshinfo")));
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& t) { return t.rfind("startLua", 0) == 0; }),
              0);

    // A link where a file goes is not written through either.
    RestartProcess();
    // fs::remove takes away the link itself and leaves the directory it points to.
    fs::remove(DataFile("dir"));
    fs::create_directories(DataFile("dir"));
    // The target does not exist, so writing through the link would create victim.txt and the
    // directory outside would no longer be empty. The package is still in place, and as no digest
    // was stored, this start extracts again.
    fs::create_symlink(outside + "victim.txt", DataFile("dir/file3.txt"));
    CreateStartupNode();
    Frames(8);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "symbolic link file3.txt"));
}

TEST_F(BootTest, ADataRootThatCannotBeCreatedNamesTheDirectoryAndTheReason) {
    WritePackage(2);
    // The data directory's place is taken by a file.
    fs::create_directories(fs::path(RuntimeEnv::DataPath()).parent_path().parent_path());
    // DataPath ends in a slash, so one parent_path only strips it and names the directory itself;
    // the second one in the line above gives its parent.
    testing::WriteFile(fs::path(RuntimeEnv::DataPath()).parent_path().string(), "a file, not a directory");
    CreateStartupNode();
    Frames(4);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "OnExtractResource: cannot create directory '" +
                                                           RuntimeEnv::DataPath() + "': Not a directory"));
}

TEST_F(BootTest, APatchCutShortIsFinishedOrDroppedBeforeTheGameRuns) {
    WritePackage(2);
    WritePatchInfo(12, 3);
    CreateStartupNode();
    Frames(4);
    // Taken once, while the patch root is "12/", because the restarts in the loop reset RuntimeEnv
    // before the path is needed again.
    const std::string stage = DataFile(std::string(ZipInstall::kStageName) + "/");
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "not committed");
        RestartProcess();
        testing::WriteFile(stage + "dir/file1.txt", "patched");
        if (committed) {
            // The marker's presence is all that differs between the passes. With it the staged
            // file is moved into place; without it the stage is thrown away.
            testing::WriteFile(stage + ".commit", "");
        }
        CreateStartupNode();
        // A single frame is enough, so the stage is settled before Lua can start, which takes two
        // frames even when nothing is extracted.
        Frames(1);
        EXPECT_EQ(testing::ReadFile(DataFile("dir/file1.txt")), committed ? "patched" : "file 1");
        EXPECT_FALSE(fs::exists(stage));
        // Puts the packaged text back for the next pass, since an unchanged digest would not
        // restore it.
        fs::remove(DataFile("dir/file1.txt"));
        testing::WriteFile(DataFile("dir/file1.txt"), "file 1");
    }
}

// Stands in for a host that embeds the game: the start-up node exists only once the main scene is
// loaded, and scenesBuilt shows how often that happened.
class HostTest : public testing::BootFixture {
  protected:
    void SetUp() override {
        BootFixture::SetUp();
        engine::SceneManager::SetSceneProvider([this](engine::Scene& scene) {
            // Either the short name or the path identifies the main scene; returning false
            // declines any other scene.
            if (scene.name() != "main" && scene.path() != Main::MainScenePath) {
                return false;
            }
            ++scenesBuilt;
            engine::Node::Create("Main")->AddComponent<Main>();
            return true;
        });
        WritePackage(1);
    }
    int scenesBuilt = 0;
};

TEST_F(HostTest, LoadGameLoadsTheSceneOnceAndCallsBackAfterTheLuaStart) {
    Main::LoadGame([this] { trace.push_back("loaded"); });
    // The second call comes before any frame has run, so the refusal cannot depend on the scene
    // being loaded already. Its callback is dropped.
    Main::LoadGame([this] { trace.push_back("second callback"); });
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Game Has Loaded."));
    Frames(8);
    EXPECT_EQ(scenesBuilt, 1);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2].rfind("startLua", 0), 0u);
    EXPECT_EQ(trace.back(), "loaded");

    trace.clear();
    // A reboot does not report the load again: "loaded" is missing from the steps below.
    EventDispatcher::DispatchEvent(GameEvent::REBOOT_GAME);
    Frames(3);
    EXPECT_THAT(trace, ElementsAre("unloadManifest:PublishAssets", "initializeManifest:PublishAssets",
                                   "initialize:true", "restartLua"));
}

TEST_F(HostTest, StartGameAndSendToGameNeedALoadedGame) {
    std::string sent;
    // Set after SetUp, because RestartProcess replaces all the steps.
    BootSteps::Current().sendToGame = [&](const std::string& json) { sent = json; };
    Main::StartGame();
    Main::SendToGame("{\"a\":1}");
    // StartGame and SendToGame each log the line once.
    EXPECT_EQ(log->Count("Please Load Game."), 2u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "luaMgrFalse"));
    EXPECT_TRUE(sent.empty());

    Main::LoadGame(nullptr);
    Frames(6);
    Main::StartGame();
    Main::SendToGame("{\"a\":1}");
    EXPECT_EQ(trace.back(), "call:GameMain.StartGame");
    EXPECT_EQ(sent, "{\"a\":1}");

    // The text after luaMgr does not follow this step: luaMgrFalse was logged above while the step
    // answered true and no game was loaded, and luaMgrTrue appears now that a game is loaded and
    // it answers false.
    BootSteps::Current().hasLuaManager = [] { return false; };
    trace.clear();
    Main::StartGame();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "luaMgrTrue"));
    EXPECT_TRUE(trace.empty());
}

}  // namespace
}  // namespace TvFramework
