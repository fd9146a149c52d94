// The resource manager: batched template loads queued per bundle, reference counts with
// dependencies, failed fetches, the manifest gate, and sharing bundles with the asset bundle manager.
#include "ResourcesFixture.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"
#include "shell/RuntimeEnv.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace TvFramework;
using resources_test::ResourcesFixture;
using Objects = ResourceManager::AssetArray;

// The tests watch the resource manager from two sides: through the callbacks it runs, and through
// its own tables of loaded bundles, queued requests, running fetches and dependencies. Counts
// follow one rule: a bundle gains a reference for each request served and for each fetch that
// depends on it, and loses one for each release.
class ResourceManagerTest : public ResourcesFixture {
  protected:
    // Gives -1 for a bundle that is not in the table, so that an absent bundle cannot be mistaken
    // for one whose count is 0.
    int Count(const std::string& bundle) const {
        auto found = rm_->m_LoadedAssetBundles.find(bundle);
        return found == rm_->m_LoadedAssetBundles.end() ? -1 : found->second->m_ReferencedCount;
    }
    bool Loaded(const std::string& bundle) const { return rm_->m_LoadedAssetBundles.contains(bundle); }

    // The manifest has to be on disk before this is called. A fatal assertion in here leaves only
    // this helper, not the test that called it.
    void InitializeResourceManager() {
        bool ready = false;
        rm_->Initialize("PublishAssets", [&] { ready = true; });
        ASSERT_TRUE(StepUntil([&] { return ready; }));
        ASSERT_NE(rm_->assetBundleManifest(), nullptr);
    }

    static std::string RootName(engine::Object* object) {
        auto* asset = dynamic_cast<engine::NodeTemplateAsset*>(object);
        return asset != nullptr && asset->Prototype() != nullptr ? asset->Prototype()->name()
                                                                 : std::string("<none>");
    }
};

TEST_F(ResourceManagerTest, RequestsForOneBundleShareOneFetchAndAreServedInCallOrder) {
    WriteSimpleBundle("ui/dialog");
    WriteManifest({{"ui/dialog", {}}});
    InitializeResourceManager();

    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the callbacks run long after the loop has ended;
        // the list is captured by reference so that all three write to the same one.
        rm_->LoadLuaPrefab("ui/dialog", {"panel"}, [&order, i](Objects objects) {
            ASSERT_EQ(objects.size(), 1u);
            EXPECT_EQ(RootName(objects[0]), "ui/dialog");
            order.push_back(i);
        });
    }
    // All three are queued before the first frame, and the first request already started the only
    // fetch. The later two just wait in the queue.
    EXPECT_EQ(rm_->m_LoadRequests.at("ui/dialog").size(), 3u);
    EXPECT_EQ(rm_->runningTaskCount(), 2);  // one serving task and the fetch it waits on
    ASSERT_TRUE(StepUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // One reference for each request served, although the file was fetched once: the caller of
    // each request owes one release.
    EXPECT_EQ(Count("ui/dialog"), 3);
    // The queue entry goes once it is served. If it stayed, a later request would join a queue
    // that no task is working through.
    EXPECT_FALSE(rm_->m_LoadRequests.contains("ui/dialog"));
}

TEST_F(ResourceManagerTest, RequestsMadeWhileServingJoinTheSamePass) {
    WriteSimpleBundle("ui/dialog");
    WriteManifest({{"ui/dialog", {}}});
    InitializeResourceManager();
    std::vector<std::string> calls;
    rm_->LoadPrefab("ui/dialog", "panel", [&](const Objects&) {
        calls.push_back("first");
        // This request is made from inside a callback, while the bundle's queue is still being
        // worked through. It has to be picked up there, as no new fetch would come along to serve
        // it.
        rm_->LoadPrefab("ui/dialog", "notes", [&](const Objects&) { calls.push_back("joined"); });
    });
    ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "joined"}));
    EXPECT_EQ(Count("ui/dialog"), 2);
}

TEST_F(ResourceManagerTest, MissingAndUnreadableAssetsLeaveNullsInTheirPlaces) {
    engine::AssetBundleWriter writer("mixed");
    ASSERT_TRUE(writer.AddTemplate("good.prefab", TemplateJson("Good")));
    // The writer accepts the text unparsed, so the damage shows only when the asset is loaded.
    // This gives a name that exists but cannot be read, next to one that does not exist at all.
    ASSERT_TRUE(writer.AddTemplate("broken.prefab", "{ this is not json"));
    WriteBundle(PackagedDir(), "mixed", writer);
    WriteManifest({{"mixed", {}}});
    InitializeResourceManager();

    std::optional<Objects> result;
    // The result has one slot for each name, in the order asked: absent, good, broken gives null,
    // "Good", null. Callers can therefore match results to names by index.
    rm_->LoadPrefab("mixed", std::vector<std::string>{"absent", "good", "broken"},
                    [&](const Objects& objects) { result = objects; });
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->size(), 3u);
    EXPECT_EQ((*result)[0], nullptr);
    EXPECT_EQ(RootName((*result)[1]), "Good");
    EXPECT_EQ((*result)[2], nullptr);
    // References are counted by request and not by asset: three names in one call add 1.
    EXPECT_EQ(Count("mixed"), 1);
}

TEST_F(ResourceManagerTest, AFailedFetchDropsTheQueuedRequestsAndALaterRequestTriesAgain) {
    // The manifest knows the bundle but no file is written, so the manifest gate is passed and it
    // is the fetch that fails.
    WriteManifest({{"later", {}}});
    InitializeResourceManager();
    int called = 0;
    rm_->LoadPrefab("later", "panel", [&](const Objects&) { ++called; });
    rm_->LoadPrefab("later", "panel", [&](const Objects&) { ++called; });
    // The wait watches the queue entry because the callbacks of dropped requests never run, so
    // there is nothing else to wait for.
    ASSERT_TRUE(StepUntil([&] { return !rm_->m_LoadRequests.contains("later"); }));
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "OnLoadAsset--->>>later"));
    EXPECT_EQ(called, 0);
    // A name left in this set would pass for a fetch still running, and later requests would wait
    // for it in vain.
    EXPECT_FALSE(rm_->m_LoadingAssetBundlesName.contains("later"));

    // Not a bundle either: the same error path.
    WriteBytes(PackagedDir() + "later", std::vector<std::uint8_t>(64, 7));
    // The same message was logged by the first failure; clearing makes the check below prove the
    // second one.
    log_->Clear();
    rm_->LoadPrefab("later", "panel", [&](const Objects&) { ++called; });
    ASSERT_TRUE(StepUntil([&] { return !rm_->m_LoadRequests.contains("later"); }));
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "OnLoadAsset--->>>later"));
    EXPECT_EQ(called, 0);

    WriteSimpleBundle("later");
    rm_->LoadPrefab("later", "panel", [&](const Objects& objects) {
        ++called;
        EXPECT_EQ(RootName(objects.at(0)), "later");
    });
    // Exactly 1 also shows that the three requests dropped earlier were not revived by the later
    // success.
    ASSERT_TRUE(StepUntil([&] { return called == 1; }));
}

TEST_F(ResourceManagerTest, OnlyTheManifestBundleKeepsItsCapitals) {
    EXPECT_EQ(ResourceManager::GetRealAssetPath("PublishAssets"), "PublishAssets");
    // The lower-case spelling is not mapped back to the manifest's own name; it is simply left as
    // it is.
    EXPECT_EQ(ResourceManager::GetRealAssetPath("publishassets"), "publishassets");
    EXPECT_EQ(ResourceManager::GetRealAssetPath("UI/Dialog"), "ui/dialog");

    WriteSimpleBundle("ui/dialog");
    WriteManifest({{"ui/dialog", {}}});
    InitializeResourceManager();
    EXPECT_TRUE(Loaded("PublishAssets"));
    bool served = false;
    rm_->LoadPrefab("UI/Dialog", "Panel", [&](const Objects& objects) { served = objects.at(0) != nullptr; });
    ASSERT_TRUE(StepUntil([&] { return served; }));
    EXPECT_TRUE(Loaded("ui/dialog"));
    EXPECT_FALSE(Loaded("UI/Dialog"));
    // A release goes through the same name rule as a load: "UI/DIALOG" becomes "ui/dialog" and
    // takes its count from 1 to 0. Without that, a caller using capitals could load a bundle but
    // never give it back.
    rm_->UnloadAssetBundle("UI/DIALOG");
    EXPECT_FALSE(Loaded("ui/dialog"));
}

TEST_F(ResourceManagerTest, DependenciesAreFetchedFirstCountedAndGivenBackOnce) {
    WriteSimpleBundle("p");
    WriteSimpleBundle("d");
    WriteManifest({{"p", {"d"}}, {"d", {}}});
    InitializeResourceManager();

    bool served = false;
    rm_->LoadPrefab("p", "panel", [&](const Objects&) {
        served = true;
        // Checked inside the callback: by the time a caller gets its objects, the dependencies
        // they may refer to are already in place.
        EXPECT_TRUE(Loaded("d"));
    });
    ASSERT_TRUE(StepUntil([&] { return served; }));
    EXPECT_EQ(Count("p"), 1);
    EXPECT_EQ(Count("d"), 1);
    EXPECT_EQ(rm_->m_Dependencies.at("p"), std::vector<std::string>{"d"});

    // One release undoes the whole load: p goes from 1 to 0, and the recorded dependency takes d
    // from 1 to 0 with it.
    rm_->UnloadAssetBundle("p");
    EXPECT_FALSE(Loaded("p"));
    EXPECT_FALSE(Loaded("d"));
    EXPECT_EQ(engine::AssetBundle::FindLoaded("d"), nullptr);

    // Served twice: the first release gives back the dependency and forgets the entry, so the
    // second gives back only the bundle's own reference.
    int servedCount = 0;
    rm_->LoadPrefab("p", "panel", [&](const Objects&) { ++servedCount; });
    rm_->LoadPrefab("p", "panel", [&](const Objects&) { ++servedCount; });
    rm_->LoadPrefab("d", "panel", [&](const Objects&) { ++servedCount; });
    ASSERT_TRUE(StepUntil([&] { return servedCount == 3; }));
    EXPECT_EQ(Count("p"), 2);
    EXPECT_EQ(Count("d"), 2);  // one for p's fetch, one for its own request
    rm_->UnloadAssetBundle("p");
    EXPECT_EQ(Count("p"), 1);
    EXPECT_EQ(Count("d"), 1);
    rm_->UnloadAssetBundle("p");
    EXPECT_FALSE(Loaded("p"));
    // The reference left over belongs to d's own request, and only a release of d by name gives it
    // back.
    EXPECT_EQ(Count("d"), 1);
}

TEST_F(ResourceManagerTest, ARequestForABundleBeingFetchedAsADependencyWaitsForThatFetch) {
    WriteSimpleBundle("p");
    WriteSimpleBundle("d");
    WriteManifest({{"p", {"d"}}, {"d", {}}});
    InitializeResourceManager();
    std::vector<std::string> served;
    rm_->LoadPrefab("p", "panel", [&](const Objects& objects) { served.push_back(RootName(objects.at(0))); });
    // Establishes the overlap that this test is about: the request for p has already marked d as
    // being fetched, before any frame has passed.
    ASSERT_TRUE(rm_->m_LoadingAssetBundlesName.contains("d"));
    rm_->LoadPrefab("d", "panel", [&](const Objects& objects) { served.push_back(RootName(objects.at(0))); });
    ASSERT_TRUE(StepUntil([&] { return served.size() == 2; }));
    // The order in which p and d are served is not promised, so the name is searched for instead
    // of being expected at a fixed place.
    EXPECT_NE(std::find(served.begin(), served.end(), "d"), served.end());
    // One reference for p's dependency and one for d's own request, although both waited on the
    // same fetch.
    EXPECT_EQ(Count("d"), 2);
    EXPECT_FALSE(log_->Contains(engine::LogLevel::Error, "OnLoadAsset"));
}

TEST_F(ResourceManagerTest, ADependencyAnotherTaskIsFetchingIsCountedWhenItArrives) {
    WriteSimpleBundle("p");
    WriteSimpleBundle("q");
    WriteSimpleBundle("d");
    WriteManifest({{"p", {"d"}}, {"q", {"d"}}, {"d", {}}});
    InitializeResourceManager();
    engine::Object* pPanel = nullptr;
    int served = 0;
    rm_->LoadPrefab("p", "panel", [&](const Objects& objects) {
        pPanel = objects.at(0);
        ++served;
    });
    rm_->LoadPrefab("q", "panel", [&](const Objects& objects) {
        EXPECT_NE(objects.at(0), nullptr);
        ++served;
    });
    ASSERT_TRUE(StepUntil([&] { return served == 2; }));
    // Both p and q depend on d, and the one that found the fetch already running still adds its
    // reference: 1 and 1 make 2. If it did not, releasing one of them would take d away from the
    // other.
    EXPECT_EQ(Count("d"), 2);
    // A weak reference sees the panel die without keeping it alive, which a plain pointer could
    // not report.
    engine::WeakRef<engine::Object> dPanel;
    rm_->LoadPrefab("d", "panel", [&](const Objects& objects) { dPanel = objects.at(0); });
    ASSERT_TRUE(StepUntil([&] { return dPanel.Get() != nullptr; }));

    // Releasing q gives back q's reference of d; p still holds d, so d's objects stay alive.
    rm_->UnloadAssetBundle("q");
    rm_->UnloadAssetBundle("d");
    EXPECT_TRUE(Loaded("d"));
    EXPECT_NE(dPanel.Get(), nullptr);
    rm_->UnloadAssetBundle("p");
    EXPECT_FALSE(Loaded("d"));
    EXPECT_EQ(dPanel.Get(), nullptr);
    // The pointer is only compared, not followed, because p's bundle has been unloaded by now.
    EXPECT_NE(pPanel, nullptr);
}

TEST_F(ResourceManagerTest, ARequestBeforeTheManifestFailsNamingTheBundleWithoutCallingBack) {
    WriteSimpleBundle("early");
    WriteManifest({{"early", {}}});
    bool called = false;
    rm_->LoadPrefab("early", "panel", [&](const Objects&) { called = true; });
    // A fixed number of frames, since the callback is expected not to run and there is no event to
    // wait for.
    StepFrames(3);
    EXPECT_FALSE(called);
    const auto errors = log_->Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Finding the text at position 0 means that the message starts with it; whatever detail
    // follows is left open.
    EXPECT_EQ(errors[0].rfind("OnLoadAsset--->>>early", 0), 0u) << errors[0];
    EXPECT_FALSE(Loaded("early"));
    // The failed request must leave no queue entry, or the same request after initialisation, made
    // below, would join a dead queue.
    EXPECT_TRUE(rm_->m_LoadRequests.empty());

    InitializeResourceManager();
    rm_->LoadPrefab("early", "panel", [&](const Objects&) { called = true; });
    ASSERT_TRUE(StepUntil([&] { return called; }));
}

TEST_F(ResourceManagerTest, TheManifestBundleFailingNeverCallsInitOK) {
    bool ready = false;
    rm_->Initialize("PublishAssets", [&] { ready = true; });
    // No manifest was written, so the fetch of the manifest bundle fails; the emptied queue marks
    // the end of the attempt.
    ASSERT_TRUE(StepUntil([&] { return !rm_->m_LoadRequests.contains("PublishAssets"); }));
    // Two further frames give a late callback the chance to show itself.
    StepFrames(2);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "OnLoadAsset--->>>PublishAssets"));
}

TEST_F(ResourceManagerTest, ACallbackThatReleasesAtOnceGivesBackItsOwnReference) {
    WriteSimpleBundle("ui/toast");
    WriteManifest({{"ui/toast", {}}});
    InitializeResourceManager();
    bool served = false;
    rm_->LoadPrefab("ui/toast", "panel", [&](const Objects&) {
        served = true;
        // The request's own reference is given back while its callback is still running: one
        // served less one released is 0, so the bundle is gone by the time the wait below ends.
        rm_->UnloadAssetBundle("ui/toast");
    });
    ASSERT_TRUE(StepUntil([&] { return served; }));
    EXPECT_FALSE(Loaded("ui/toast"));
}

// A request being served holds its bundle until its callback has run: a release made by an earlier
// callback, or while the request is still loading, never takes the templates from requests that
// are served later. The counts then follow the served-minus-released rule and end at 0.
TEST_F(ResourceManagerTest, ARequestBeingServedKeepsItsBundleThroughEarlierReleases) {
    WriteSimpleBundle("ui/shop");
    WriteSimpleBundle("d");
    WriteManifest({{"ui/shop", {"d"}}, {"d", {}}});
    InitializeResourceManager();
    std::vector<std::string> roots;
    auto record = [&](Objects objects) { roots.push_back(RootName(objects.at(0))); };
    rm_->LoadLuaPrefab("ui/shop", {"panel"}, [&](Objects objects) {
        // The name is recorded before the release, while the objects are certain to be alive.
        record(std::move(objects));
        rm_->UnloadAssetBundle("ui/shop");
    });
    rm_->LoadLuaPrefab("ui/shop", {"panel"}, record);
    ASSERT_TRUE(StepUntil([&] { return roots.size() == 2; }));
    EXPECT_EQ(roots, (std::vector<std::string>{"ui/shop", "ui/shop"}));
    // Two requests served less one release leaves 1. The second request got its template although
    // the release came before its turn.
    EXPECT_EQ(Count("ui/shop"), 1);
    // The release in the first callback gave back d's reference and forgot the dependency entry.
    EXPECT_FALSE(Loaded("d"));
    // With the dependency entry already forgotten, this release touches only the bundle's own last
    // reference.
    rm_->UnloadAssetBundle("ui/shop");
    EXPECT_FALSE(Loaded("ui/shop"));
    EXPECT_EQ(engine::AssetBundle::FindLoaded("ui/shop"), nullptr);
}

TEST_F(ResourceManagerTest, AReleaseWhileTheRequestIsLoadingStillServesItAndThenUnloads) {
    WriteSimpleBundle("ui/mail");
    WriteManifest({{"ui/mail", {}}});
    InitializeResourceManager();
    std::vector<std::string> roots;
    // Asking for the same name twice fills both slots, and with the same object.
    rm_->LoadLuaPrefab("ui/mail", {"panel", "panel"}, [&](Objects objects) {
        roots.push_back(RootName(objects.at(0)));
        EXPECT_EQ(objects.at(1), objects.at(0));
    });
    // Stops in the narrow window where the bundle has arrived but its request has not been served;
    // the assertion on the empty list confirms that the callback has not run yet.
    ASSERT_TRUE(StepUntil([&] { return Loaded("ui/mail"); }));
    ASSERT_TRUE(roots.empty());
    rm_->UnloadAssetBundle("ui/mail");
    ASSERT_TRUE(StepUntil([&] { return !roots.empty(); }));
    EXPECT_EQ(roots, std::vector<std::string>{"ui/mail"});
    // The early release was remembered, not lost: one served less one released is 0, so the bundle
    // goes once the callback has run.
    EXPECT_FALSE(Loaded("ui/mail"));
    EXPECT_EQ(engine::AssetBundle::FindLoaded("ui/mail"), nullptr);

    // The name is absent again: a later request fetches it anew and keeps its reference.
    roots.clear();
    rm_->LoadLuaPrefab("ui/mail", {"panel"},
                       [&](Objects objects) { roots.push_back(RootName(objects.at(0))); });
    ASSERT_TRUE(StepUntil([&] { return !roots.empty(); }));
    EXPECT_EQ(Count("ui/mail"), 1);
}

TEST_F(ResourceManagerTest, BothManagersCanHoldTheManifestBundle) {
    WriteSimpleBundle("ui/dialog");
    WriteManifest({{"ui/dialog", {}}});
    InitializeAssetBundleManager();
    InitializeResourceManager();
    // Both managers end up with the very same manifest object, so each has to hold the bundle on
    // its own account or the other's unload would take it away.
    EXPECT_EQ(rm_->assetBundleManifest(), AssetBundleManager::AssetBundleManifestObject());

    // The boot's reboot unloads its copy; the scripts' one stays usable.
    AssetBundleManager::Unload("PublishAssets");
    ASSERT_NE(rm_->assetBundleManifest(), nullptr);
    // For the asset bundle manager the manifest went with its bundle, although the engine object
    // lives on in the resource manager's hands: loads report the initialisation error again.
    EXPECT_EQ(AssetBundleManager::AssetBundleManifestObject(), nullptr);
    AssetBundleManager::LoadAssetAsync("ui/dialog", "panel", engine::AssetType::Template);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, AssetBundleManager::kInitializeError));
    // The refused load must not leave an entry behind that claims to be loading.
    EXPECT_FALSE(AssetBundleManager::LoadingAssetBundles().contains("ui/dialog"));
    bool served = false;
    rm_->LoadPrefab("ui/dialog", "panel", [&](const Objects& objects) { served = objects.at(0) != nullptr; });
    ASSERT_TRUE(StepUntil([&] { return served; }));
    rm_->UnloadAssetBundle("PublishAssets");
    EXPECT_EQ(rm_->assetBundleManifest(), nullptr);
    // This was the last holder: with both managers having released the bundle, the engine no
    // longer knows it either.
    EXPECT_EQ(engine::AssetBundle::FindLoaded("PublishAssets"), nullptr);
}

TEST_F(ResourceManagerTest, ResourceLoadReadsBuiltInResources) {
    // The resource root is shared by the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    const std::string previousRoot = engine::Resources::root();
    const std::string root = DataDir() + "builtin";
    std::filesystem::create_directories(root);
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream(root + "/Greeting.txt") << "hello";
    engine::Resources::SetRoot(root);
    // The resource is asked for by name without its extension, and a name that matches no file
    // gives nullptr.
    auto* text = dynamic_cast<engine::TextAsset*>(ResourceManager::ResourceLoad("Greeting"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(ResourceManager::ResourceLoad("Nothing"), nullptr);
    engine::Resources::SetRoot(previousRoot);
}

// The extraction puts the packaged bundles under the patch root once the package has a build
// id; the manager finds them there when the data directory itself has no such file.
TEST_F(ResourceManagerTest, BundlesUnderThePatchRootAreFound) {
    RuntimeEnv::patchRoot = "7/";
    const std::string patchDir = RuntimeEnv::PatchDataPath();
    // The bundle is written only under the patch directory, so being served at all proves that the
    // manager looked there.
    WriteSimpleBundle("ui/dialog", patchDir);
    WriteManifest({{"ui/dialog", {}}});
    // The manifest stays in the packaged content: the fallback order is data, patch, package.
    InitializeResourceManager();
    std::vector<std::string> roots;
    rm_->LoadLuaPrefab("ui/dialog", {"panel"}, [&](Objects objects) {
        for (auto* object : objects) {
            roots.push_back(RootName(object));
        }
    });
    ASSERT_TRUE(StepUntil([&] { return !roots.empty(); }));
    EXPECT_EQ(roots, std::vector<std::string>{"ui/dialog"});
    // The patch root is static and would otherwise change where later tests look for their
    // bundles.
    RuntimeEnv::patchRoot.clear();
}

}  // namespace
