// When the load operations leave the manager's list and when they report done, frame by frame.
#include "ResourcesFixture.h"

#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/UrlFetch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "resources/AssetBundleManager.h"
#include "resources/LoadedAssetBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace TvFramework;
using ABM = AssetBundleManager;
using resources_test::ResourcesFixture;

// Looks the operation up by address in the manager's list. Leaving that list and being done are
// separate events, which is why the tests check both.
bool InProgress(const AssetBundleLoadOperation* operation) {
    const auto& ops = ABM::InProgressOperations();
    return std::any_of(ops.begin(), ops.end(), [&](const auto& op) { return op.get() == operation; });
}

class LoadOperationTest : public ResourcesFixture {};

TEST_F(LoadOperationTest, OperationsStartTheirRequestInTheWalkThatFinishesTheDownload) {
    engine::AssetBundleWriter writer("sheet");
    ASSERT_TRUE(writer.AddText("notes.txt", "n"));
    ASSERT_TRUE(writer.AddTexture(
        "atlas.png", Png(8, 8), {{"first", engine::Rect(0, 0, 4, 4)}, {"second", engine::Rect(4, 4, 4, 4)}}));
    WriteBundle(PackagedDir(), "sheet", writer);
    WriteManifest({{"sheet", {}}});
    InitializeAssetBundleManager();

    auto asset = ABM::LoadAssetAsync("sheet", "notes.txt", engine::AssetType::Text);
    auto subAssets = ABM::LoadSubAssetAsync("sheet", "atlas.png", engine::AssetType::Sprite);
    // Listed after the download, so the same walk sees the bundle arrive.
    ASSERT_EQ(ABM::InProgressOperations().size(), 3u);

    int frames = 0;
    // Until the bundle arrives, both operations have to stay listed, because the manager's walk
    // over that list is what gives them the chance to start their requests.
    while (!ABM::IsAssetBundleDownloaded("sheet")) {
        EXPECT_TRUE(InProgress(asset.get()));
        EXPECT_TRUE(InProgress(subAssets.get()));
        EXPECT_FALSE(asset->IsDone());
        EXPECT_FALSE(subAssets->IsDone());
        EXPECT_TRUE(subAssets->GetAsset().empty());
        // Bounds the loop: a download that never finishes fails the test at the 2000th round
        // instead of hanging it.
        ASSERT_LT(++frames, 2000);
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // the fetch runs on a worker
        Step();
    }
    // The frame the download finished: both requests started and both operations dropped.
    EXPECT_FALSE(InProgress(asset.get()));
    EXPECT_FALSE(InProgress(subAssets.get()));
    // The sub-asset load is synchronous; the asset request completes in the next frame.
    EXPECT_TRUE(subAssets->IsDone());
    // Only the two sprites cut from the atlas are counted; the texture itself is not among them,
    // since the request asked for type Sprite.
    EXPECT_EQ(subAssets->GetAsset().size(), 2u);
    EXPECT_FALSE(asset->IsDone());
    EXPECT_EQ(asset->GetAsset(), nullptr);
    Step();
    EXPECT_TRUE(asset->IsDone());
    ASSERT_NE(asset->GetAsset<engine::TextAsset>(), nullptr);
    EXPECT_EQ(asset->GetAsset<engine::Sprite>(), nullptr);  // the asset is not of that type
}

TEST_F(LoadOperationTest, AStepOfTheEnumeratorReportsMoreToComeUntilDone) {
    WriteSimpleBundle("solo");
    WriteManifest({{"solo", {}}});
    InitializeAssetBundleManager();
    auto op = ABM::LoadAssetAsync("solo", "panel", engine::AssetType::Template);
    // Nothing has stepped yet, so the download cannot have been taken in and the enumerator has to
    // ask for another round. Its current value stays null, as callers wait on it only for
    // completion.
    EXPECT_TRUE(op->MoveNext());
    EXPECT_EQ(op->Current(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    EXPECT_FALSE(op->MoveNext());
}

TEST_F(LoadOperationTest, ADownloadOfAMissingFileEndsWithAnErrorAndNoBundle) {
    // This download is built by hand and is not in the manager's list, so no walk updates it. The
    // test has to call Update itself, and does so inside the wait condition below; a false return
    // means the operation is finished.
    AssetBundleDownloadFromWebOperation download(
        "nothing", engine::UrlRequest::Get("file://" + PackagedDir() + "nothing"));
    EXPECT_EQ(download.GetSourceURL(), "file://" + PackagedDir() + "nothing");
    ASSERT_TRUE(StepUntil([&] { return !download.Update(); }));
    EXPECT_TRUE(download.IsDone());
    EXPECT_FALSE(download.error.empty());
    EXPECT_EQ(download.assetBundle, nullptr);
    // A failed fetch is kept for whoever wants to look at it.
    EXPECT_NE(download.m_WWW, nullptr);

    // A missing request is refused at construction, before there is an operation that could never
    // complete.
    EXPECT_THROW(AssetBundleDownloadFromWebOperation("x", nullptr), std::invalid_argument);
}

TEST_F(LoadOperationTest, ASceneOfABundleLoadsAddedToTheOpenScenes) {
    engine::AssetBundleWriter writer("levels");
    ASSERT_TRUE(writer.AddScene("Game/Scenes/Arena", SceneJson("ArenaRoot")));
    WriteBundle(PackagedDir(), "levels", writer);
    WriteManifest({{"levels", {}}});
    InitializeAssetBundleManager();

    // The scene was stored under the path "Game/Scenes/Arena" and is asked for by its last part
    // alone. The bundle name is given with a capital and still finds "levels", while the log line
    // repeats the spelling of the caller.
    auto op = ABM::LoadLevelAsync("Levels", "Arena", true);
    EXPECT_TRUE(
        log_->Contains(engine::LogLevel::Info, "[AssetBundleManager] Loading Arena from Levels bundle"));
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    engine::Scene* arena = engine::SceneManager::GetSceneByName("Arena");
    ASSERT_NE(arena, nullptr);
    EXPECT_NE(engine::Node::Find("ArenaRoot"), nullptr);
    EXPECT_NE(engine::Node::Find("StartUp"), nullptr);  // added, not replacing

    // A bundle that failed: done at once, with the message.
    auto failed = ABM::LoadLevelAsync("nolevels", "Arena", false);
    // "nolevels" was never written, so its download fails. The wait watches the error table
    // because the operation itself is what the next lines examine.
    ASSERT_TRUE(StepUntil([] { return ABM::DownloadingErrors().contains("nolevels"); }));
    // Clearing first means that the message found below was logged by the IsDone call and not
    // during the download.
    log_->Clear();
    EXPECT_TRUE(failed->IsDone());
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "Failed downloading bundle nolevels"));
}

TEST_F(LoadOperationTest, UnloadHandlersRunAfterTheBundleWentAway) {
    WriteSimpleBundle("solo");
    WriteManifest({{"solo", {}}});
    InitializeAssetBundleManager();
    auto op = ABM::LoadAssetAsync("solo", "panel", engine::AssetType::Template);
    ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }));
    // The record is held here so that it can still be read after the manager has let go of it.
    auto record = ABM::GetLoadedAssetBundle("solo").bundle;
    ASSERT_NE(record, nullptr);
    bool bundleGoneInHandler = false;
    // The handler looks the bundle up at the moment it runs, which fixes the order: first the
    // engine bundle goes, then the handlers are told. A handler therefore must not expect to reach
    // assets through the bundle.
    record->unload += [&] { bundleGoneInHandler = engine::AssetBundle::FindLoaded("solo") == nullptr; };
    ABM::UnloadAssetBundle("solo");
    // No frame is stepped in between, so the unload and its handlers run within the call.
    EXPECT_TRUE(bundleGoneInHandler);
    EXPECT_EQ(record->assetBundle(), nullptr);
}

}  // namespace
