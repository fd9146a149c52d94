// The asset bundle manager's tables: reference counts, dependencies, failed downloads, the manifest
// gate, the log filter, and the per-frame walk, all through real bundle files and frames.
#include "ResourcesFixture.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "resources/AssetBundleManager.h"
#include "shell/RuntimeEnv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace TvFramework;
using ABM = AssetBundleManager;
using resources_test::ResourcesFixture;

// Looks the name up exactly as given and returns 0 for a bundle that is not in the loaded table,
// which includes one still loading.
int Count(const std::string& bundle) {
    const auto& loaded = ABM::LoadedAssetBundles();
    auto found = loaded.find(bundle);
    return found == loaded.end() ? 0 : found->second->m_ReferencedCount;
}

// The list mixes downloads with asset loads and manifest operations, so the dynamic type picks out
// the downloads.
int DownloadCount() {
    const auto& ops = ABM::InProgressOperations();
    return static_cast<int>(std::count_if(ops.begin(), ops.end(), [](const auto& op) {
        return dynamic_cast<AssetBundleDownloadOperation*>(op.get()) != nullptr;
    }));
}

// Compares addresses, so it finds this very operation and not another one for the same bundle and
// asset.
bool InProgress(const AssetBundleLoadOperation* operation) {
    const auto& ops = ABM::InProgressOperations();
    return std::any_of(ops.begin(), ops.end(), [&](const auto& op) { return op.get() == operation; });
}

class AssetBundleManagerTest : public ResourcesFixture {};

TEST_F(AssetBundleManagerTest, EachLoadTakesOneReferenceOfTheBundleAndOfEachDependency) {
    for (const char* name : {"a", "b", "c"}) {
        WriteSimpleBundle(name);
    }
    WriteManifest({{"a", {"b", "c"}}, {"b", {}}, {"c", {}}});
    InitializeAssetBundleManager();

    // The two requests differ only in letter case, so they must meet on the same bundle entry and
    // the same asset.
    auto first = ABM::LoadAssetAsync("A", "Panel", engine::AssetType::Template);
    auto second = ABM::LoadAssetAsync("a", "panel", engine::AssetType::Template);
    // One fetch per bundle, however many loads asked for it in the frame.
    EXPECT_EQ(DownloadCount(), 3);
    // References are counted while the bundle is still loading: both requests are already in the
    // entry before any frame has run.
    EXPECT_EQ(ABM::LoadingAssetBundles().at("a")->m_ReferencedCount, 2);
    EXPECT_EQ(ABM::Dependencies().at("a"), (std::vector<std::string>{"b", "c"}));

    ASSERT_TRUE(StepUntil([&] { return first->IsDone() && second->IsDone(); }));
    EXPECT_EQ(Count("a"), 2);
    EXPECT_EQ(Count("b"), 2);
    EXPECT_EQ(Count("c"), 2);
    ASSERT_NE(first->GetAsset<engine::NodeTemplateAsset>(), nullptr);
    // Both loads give the same asset object, not two copies of it.
    EXPECT_EQ(first->GetAsset(), second->GetAsset());

    // One unload gives back one reference of the bundle and one of each recorded dependency, so
    // all three go from 2 to 1. The dependency record has to stay, because the last unload needs
    // it to find b and c.
    ABM::UnloadAssetBundle("A");
    EXPECT_EQ(Count("a"), 1);
    EXPECT_EQ(Count("b"), 1);
    EXPECT_EQ(Count("c"), 1);
    EXPECT_TRUE(ABM::Dependencies().contains("a"));

    // The last reference goes, from 1 to 0, so the bundles leave both the manager's table and the
    // engine's own list of loaded bundles.
    ABM::UnloadAssetBundle("a");
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_FALSE(ABM::IsAssetBundleDownloaded(name)) << name;
        EXPECT_EQ(engine::AssetBundle::FindLoaded(name), nullptr) << name;
    }
    EXPECT_FALSE(ABM::Dependencies().contains("a"));
    // The assets went with the bundle.
    EXPECT_EQ(first->GetAsset(), nullptr);
}

TEST_F(AssetBundleManagerTest, DependenciesAreTheManifestsFullListInLowerCaseTakenOnlyOnce) {
    for (const char* name : {"top", "mid", "leaf"}) {
        WriteSimpleBundle(name);
    }
    // A chain with mixed case: top needs Mid, and Mid needs LEAF. Loading top must therefore
    // record two names, mid and leaf, although its own entry lists just one.
    WriteManifest({{"top", {"Mid"}}, {"Mid", {"LEAF"}}, {"LEAF", {}}});
    InitializeAssetBundleManager();

    auto op = ABM::LoadAssetAsync("top", "panel", engine::AssetType::Template);
    const auto& recorded = ABM::Dependencies().at("top");
    EXPECT_EQ(recorded.size(), 2u);
    // Searched for instead of compared as a whole list, so the test does not depend on the order
    // of the dependencies.
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "mid"), recorded.end());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "leaf"), recorded.end());
    // The list is already complete: a dependency's own dependencies are not looked up again.
    EXPECT_FALSE(ABM::Dependencies().contains("mid"));

    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(Count("top"), 1);
    EXPECT_EQ(Count("mid"), 1);
    // One reference, not two: leaf is taken through top's full list and not a second time through
    // mid.
    EXPECT_EQ(Count("leaf"), 1);
}

TEST_F(AssetBundleManagerTest, ABundleIsNotHandedOutWhileARecordedDependencyIsMissing) {
    WriteSimpleBundle("a");
    WriteSimpleBundle("b");
    WriteManifest({{"a", {"b"}}, {"b", {}}});
    InitializeAssetBundleManager();
    auto op = ABM::LoadAssetAsync("a", "panel", engine::AssetType::Template);
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));

    ABM::Unload("b");  // drops b's only reference: b leaves, a stays
    EXPECT_FALSE(ABM::IsAssetBundleDownloaded("b"));
    EXPECT_TRUE(ABM::IsAssetBundleDownloaded("a"));
    // No bundle and no error together mean "not ready yet". A failed dependency would give an
    // error here instead, and a waiting operation would then finish without its asset.
    auto lookup = ABM::GetLoadedAssetBundle("a");
    EXPECT_EQ(lookup.bundle, nullptr);
    EXPECT_FALSE(lookup.error.has_value());
    // ... and releasing it is ignored, as for any incompletely loaded bundle.
    ABM::UnloadAssetBundle("a");
    // Still the one reference from the first load; the ignored release did not bring it down to 0.
    EXPECT_EQ(Count("a"), 1);

    // A new load fetches the missing dependency; the operation waits for it.
    auto again = ABM::LoadAssetAsync("a", "notes.txt", engine::AssetType::Text);
    // Only b is fetched, since a is still in the loaded table. The new load adds one reference to
    // each, so a goes from 1 to 2 and b starts again at 1.
    EXPECT_EQ(DownloadCount(), 1);
    ASSERT_TRUE(StepUntil([&] { return again->IsDone(); }));
    ASSERT_NE(again->GetAsset<engine::TextAsset>(), nullptr);
    EXPECT_EQ(again->GetAsset<engine::TextAsset>()->text(), "a");
    EXPECT_EQ(Count("a"), 2);
    EXPECT_EQ(Count("b"), 1);
}

TEST_F(AssetBundleManagerTest, TheLocalDirectoryIsSearchedBeforeThePackagedContent) {
    // Same name in both places; only the local one has the text "local".
    engine::AssetBundleWriter local("patched");
    ASSERT_TRUE(local.AddText("notes.txt", "local"));
    WriteBundle(DataDir(), "patched", local);
    engine::AssetBundleWriter packaged("patched");
    ASSERT_TRUE(packaged.AddText("notes.txt", "packaged"));
    WriteBundle(PackagedDir(), "patched", packaged);
    WriteManifest({{"patched", {}}});
    InitializeAssetBundleManager();
    EXPECT_EQ(ABM::DownloadingPath(), RuntimeEnv::PatchDataPath());
    EXPECT_EQ(ABM::BaseResPath(), RuntimeEnv::AppContentPath(true));

    // Both files are valid bundles with the same name and asset, so the text that comes back is
    // what tells which directory was used.
    auto op = ABM::LoadAssetAsync("patched", "notes.txt", engine::AssetType::Text);
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    ASSERT_NE(op->GetAsset<engine::TextAsset>(), nullptr);
    EXPECT_EQ(op->GetAsset<engine::TextAsset>()->text(), "local");
}

TEST_F(AssetBundleManagerTest, LoadsBeforeTheManifestReportTheInitialisationErrorAndStayPending) {
    WriteSimpleBundle("early");
    WriteManifest({{"early", {}}});
    const std::string initError = std::string("[AssetBundleManager] ") + ABM::kInitializeError;

    auto early = ABM::LoadAssetAsync("early", "panel", engine::AssetType::Template);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, initError));
    // Without the manifest the dependencies are unknown, so the request starts no download. Its
    // operation is listed all the same and waits for the bundle to turn up.
    EXPECT_EQ(DownloadCount(), 0);
    StepFrames(3);
    EXPECT_FALSE(early->IsDone());
    EXPECT_TRUE(InProgress(early.get()));

    // A later load brings the bundle in, and the early operation completes with it.
    InitializeAssetBundleManager();
    // The early operation never started a fetch of its own. It completes because it keeps looking
    // for the bundle by name, and this load supplies it.
    auto later = ABM::LoadAssetAsync("early", "panel", engine::AssetType::Template);
    ASSERT_TRUE(StepUntil([&] { return early->IsDone() && later->IsDone(); }));
    EXPECT_NE(early->GetAsset(), nullptr);

    // Unloading the manifest bundle (the reboot) takes the manifest away until Initialize again.
    ABM::Unload("PublishAssets");
    EXPECT_EQ(ABM::AssetBundleManifestObject(), nullptr);
    log_->Clear();
    // The returned operation is not needed; the call is made for the error it logs. The log was
    // cleared just before, so the line cannot be left over from the first attempt above.
    ABM::LoadAssetAsync("early", "panel", engine::AssetType::Template);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, initError));
    InitializeAssetBundleManager();
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Info, "set AssetBundleManifestObject"));
}

// One way for a download to fail. The kind decides what is written to the packaged directory; for
// Missing nothing is written.
struct BadBundle {
    const char* name;
    enum { Missing, Garbage, Truncated } kind;
    const char* reason;  // expected in the recorded message; empty: any fetch error
};

TEST_F(AssetBundleManagerTest, FailedDownloadsAreRecordedForGoodAndLeaveWhatWasLoadedUsable) {
    const BadBundle cases[] = {
        {"missing", BadBundle::Missing, ""},
        {"garbage", BadBundle::Garbage, "garbage is not a valid asset bundle."},
        {"truncated", BadBundle::Truncated, "truncated is not a valid asset bundle."},
    };
    WriteSimpleBundle("good");
    WriteSimpleBundle("whole");
    // The dependent bundle is itself sound and has its own file; what fails is the bundle it
    // lists. The loop below adds an entry for each bad bundle, so the manifest knows them too.
    std::map<std::string, std::vector<std::string>> manifest = {{"good", {}}, {"dependent", {"missing"}}};
    for (const BadBundle& bad : cases) {
        manifest[bad.name] = {};
        if (bad.kind == BadBundle::Garbage) {
            WriteBytes(PackagedDir() + bad.name, std::vector<std::uint8_t>(300, 0x5a));
        } else if (bad.kind == BadBundle::Truncated) {
            std::vector<std::uint8_t> bytes;
            std::string error;
            engine::AssetBundleWriter writer(bad.name);
            ASSERT_TRUE(writer.AddTemplate("panel.prefab", TemplateJson("P")));
            ASSERT_TRUE(writer.Write(bytes, error));
            // A valid bundle cut in half: it starts like a real one, unlike the garbage case, and
            // has to be rejected for what is lacking.
            bytes.resize(bytes.size() / 2);
            WriteBytes(PackagedDir() + bad.name, bytes);
        }
    }
    WriteSimpleBundle("dependent");
    WriteManifest(manifest);
    InitializeAssetBundleManager();
    // Loaded before any failure, so that the checks at the end can show that later failures leave
    // it alone.
    auto good = ABM::LoadAssetAsync("good", "panel", engine::AssetType::Template);
    ASSERT_TRUE(StepUntil([&] { return good->IsDone(); }));
    ASSERT_NE(good->GetAsset(), nullptr);

    for (const BadBundle& bad : cases) {
        SCOPED_TRACE(bad.name);
        auto op = ABM::LoadAssetAsync(bad.name, "panel", engine::AssetType::Template);
        // Waits on the error table and not on IsDone, because IsDone writes the message to the
        // log, and the check below expects to find it there exactly once after the clear.
        ASSERT_TRUE(StepUntil([&] { return ABM::DownloadingErrors().contains(bad.name); }));
        const std::string& message = ABM::DownloadingErrors().at(bad.name);
        const std::string prefix = std::string("Failed downloading bundle ") + bad.name + " from file://" +
                                   PackagedDir() + bad.name + ": ";
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the prefix. The next check makes sure that a reason follows it.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), prefix.size());
        if (*bad.reason != '\0') {
            EXPECT_NE(message.find(bad.reason), std::string::npos) << message;
        }
        log_->Clear();
        EXPECT_TRUE(op->IsDone());
        // Written by IsDone, as it is, without the manager's prefix.
        EXPECT_EQ(log_->Messages(engine::LogLevel::Error), std::vector<std::string>{message});
        EXPECT_EQ(op->GetAsset(), nullptr);
        EXPECT_EQ(ABM::GetLoadedAssetBundle(bad.name).error, message);
        EXPECT_FALSE(ABM::IsAssetBundleDownloaded(bad.name));
        EXPECT_FALSE(ABM::LoadingAssetBundles().contains(bad.name));
        // The operation itself stays in the list for good.
        StepFrames(2);
        EXPECT_TRUE(InProgress(op.get()));
    }

    // A bundle whose dependency failed reports the dependency's message.
    auto dependent = ABM::LoadAssetAsync("dependent", "panel", engine::AssetType::Template);
    // The bundle's own download succeeds, so it does appear in the loaded table. The lookup still
    // reports the error recorded for "missing", and that is enough to finish the operation without
    // an asset.
    ASSERT_TRUE(StepUntil([&] { return ABM::IsAssetBundleDownloaded("dependent"); }));
    EXPECT_TRUE(dependent->IsDone());
    EXPECT_EQ(ABM::GetLoadedAssetBundle("dependent").error, ABM::DownloadingErrors().at("missing"));

    // What was loaded before is untouched.
    auto text = ABM::LoadAssetAsync("good", "notes.txt", engine::AssetType::Text);
    ASSERT_TRUE(StepUntil([&] { return text->IsDone(); }));
    ASSERT_NE(text->GetAsset<engine::TextAsset>(), nullptr);
    EXPECT_EQ(text->GetAsset<engine::TextAsset>()->text(), "good");
    EXPECT_NE(good->GetAsset(), nullptr);
}

TEST_F(AssetBundleManagerTest, AFailureIsReportedForTheRestOfTheProcessEvenAfterTheFileAppears) {
    WriteManifest({{"late", {}}});
    InitializeAssetBundleManager();
    // No file named "late" exists yet, so this load fails and leaves an entry in the error table.
    auto first = ABM::LoadAssetAsync("late", "panel", engine::AssetType::Template);
    ASSERT_TRUE(StepUntil([&] { return ABM::DownloadingErrors().contains("late"); }));
    // Kept as a copy, so the final comparison is against the message of the first failure,
    // whatever the table holds by then.
    const std::string message = ABM::DownloadingErrors().at("late");

    WriteSimpleBundle("late");
    auto second = ABM::LoadAssetAsync("late", "panel", engine::AssetType::Template);
    EXPECT_EQ(DownloadCount(), 1);  // the error table does not stop a new download
    ASSERT_TRUE(StepUntil([] { return ABM::IsAssetBundleDownloaded("late"); }));
    EXPECT_TRUE(second->IsDone());
    // The bundle is now loaded, but the lookup puts the recorded error first: the operation
    // finishes, the asset is null and the lookup gives no bundle.
    EXPECT_EQ(second->GetAsset(), nullptr);
    EXPECT_EQ(ABM::GetLoadedAssetBundle("late").bundle, nullptr);
    EXPECT_EQ(ABM::GetLoadedAssetBundle("late").error, message);
}

// A log mode and whether lines below error level, here one info line and one warning, are expected
// to get through.
struct LogModeCase {
    ABM::LogMode mode;
    bool simulationLineWritten;
};

TEST_F(AssetBundleManagerTest, TheLogModeFiltersEverythingButErrors) {
    WriteManifest({});
    for (const LogModeCase& c :
         {LogModeCase{ABM::LogMode::All, true}, LogModeCase{ABM::LogMode::JustErrors, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Both cases initialise the manager, so the second must not start with the operations,
        // tables or log lines of the first.
        ABM::ResetState();
        log_->Clear();
        ABM::SetLogMode(c.mode);
        RuntimeEnv::SetEditorMode(true);
        ABM::Initialize("PublishAssets");
        EXPECT_EQ(log_->Contains(engine::LogLevel::Info, "[AssetBundleManager] Simulation Mode: Disabled"),
                  c.simulationLineWritten);
        ABM::Log(ABM::LogType::Warning, "careful");
        EXPECT_EQ(log_->Contains(engine::LogLevel::Warning, "[AssetBundleManager] careful"),
                  c.simulationLineWritten);
        ABM::LoadAssetAsync("x", "y", engine::AssetType::Any);  // the manifest is not there yet
        // Expected in both modes, so it does not depend on the case: errors pass the filter even
        // when info lines and warnings are held back.
        EXPECT_TRUE(log_->Contains(engine::LogLevel::Error,
                                   std::string("[AssetBundleManager] ") + ABM::kInitializeError));
        ABM::UpdateInProgressOperations();
    }
}

TEST_F(AssetBundleManagerTest, TheManifestOperationStaysDoneButListedWhenTheManifestBundleFails) {
    // No "PublishAssets" file at all.
    auto operation = ABM::Initialize("PublishAssets");
    ASSERT_TRUE(StepUntil([&] { return ABM::DownloadingErrors().contains("PublishAssets"); }));
    // Done here means that nothing more will come, not that it worked: the manifest object stays
    // null. As with a failed asset load, the operation is not taken off the list.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(ABM::AssetBundleManifestObject(), nullptr);
    StepFrames(2);
    EXPECT_TRUE(InProgress(operation.get()));
}

TEST_F(AssetBundleManagerTest, ThousandsOfOperationsFinishingInOneWalkKeepTheOrderOfTheRest) {
    WriteSimpleBundle("solo");
    WriteManifest({{"solo", {}}});
    InitializeAssetBundleManager();
    // Waiting operations for a bundle that never arrives stay in the order they were listed.
    std::vector<std::shared_ptr<AssetBundleLoadAssetOperation>> waiting;
    std::vector<std::shared_ptr<AssetBundleLoadAssetOperation>> finishing;
    // The two kinds alternate in the list, so removing the finished ones leaves a gap after each
    // waiting one: w0 f0 w1 f1 must become w0 w1. The remainder of i by 3 spreads the waiting
    // loads over three names, absent0 to absent2.
    for (int i = 0; i < 1000; ++i) {
        waiting.push_back(ABM::LoadAssetAsync("absent" + std::to_string(i % 3), "x", engine::AssetType::Any));
        finishing.push_back(ABM::LoadAssetAsync("solo", "panel", engine::AssetType::Template));
    }
    ASSERT_TRUE(StepUntil([&] { return finishing.back()->IsDone(); }));
    for (const auto& op : finishing) {
        EXPECT_FALSE(InProgress(op.get()));
    }
    // The three absent bundles failed; their operations are all still listed, in order.
    std::vector<const AssetBundleLoadOperation*> listed;
    for (const auto& op : ABM::InProgressOperations()) {
        listed.push_back(op.get());
    }
    std::vector<const AssetBundleLoadOperation*> expected;
    for (const auto& op : waiting) {
        expected.push_back(op.get());
    }
    // Comparing the whole lists checks more than the order: a lost operation, a duplicate, or a
    // finished download still listed would also make them differ.
    EXPECT_EQ(listed, expected);
    // One reference for each of the 1000 loads, although they share a single bundle.
    EXPECT_EQ(Count("solo"), 1000);
}

}  // namespace
