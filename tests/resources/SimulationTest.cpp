// Editor simulation: the switches, the four hooks of RuntimeEnv and how both managers answer from
// them; plus the development server resource.
#include "ResourcesFixture.h"

#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/task/AsyncOperation.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"
#include "shell/RuntimeEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using namespace TvFramework;
using ABM = AssetBundleManager;
using resources_test::ResourcesFixture;

// Stands in for the editor with a small in-memory table. The hooks record what they are asked, so
// tests can check both the answer and the exact arguments a manager passed on.
class SimulationTest : public ResourcesFixture {
  protected:
    void SetUp() override {
        ResourcesFixture::SetUp();
        // The registry takes over the unique_ptr; text_ is a plain pointer used to compare
        // identities.
        text_ = engine::AssetRegistry::Adopt(
            std::make_unique<engine::TextAsset>("panel", std::string_view("editor copy")));
    }

    // The editor's asset database: (bundle, asset) -> paths, path -> object.
    void InstallHooks() {
        // The order of the four functions matters: paths for a bundle and asset, object at a path,
        // additive scene load, single scene load. The lambdas hold `this`, so they must be gone
        // before the fixture is; the RuntimeEnv::Reset in the base TearDown sees to that.
        RuntimeEnv::SetEditorFunction(
            [this](const std::string& bundle, const std::string& asset) {
                // Recorded before the lookup, so questions that find nothing are seen as well.
                asked_.emplace_back(bundle, asset);
                auto found = paths_.find(bundle + "|" + asset);
                return found == paths_.end() ? std::vector<std::string>{} : found->second;
            },
            [this](const std::string& path) -> engine::Object* {
                // One path alone yields an object. A manager that picked "Assets/Other.prefab"
                // would get null and fail the identity checks.
                return path == "Assets/UI/Panel.prefab" ? text_ : nullptr;
            },
            [this](const std::string& path) {
                // Both scene hooks return the same operation, so a single Complete() finishes an
                // additive and a single load together.
                additiveLoads_.push_back(path);
                return scene_;
            },
            [this](const std::string& path) {
                singleLoads_.push_back(path);
                return scene_;
            });
        RuntimeEnv::SetEditorMode(true);
        RuntimeEnv::SetSimulateMode(true);
    }

    engine::TextAsset* text_ = nullptr;
    // Keys are "bundle|asset" and case matters. "panel" and "Panel" are both present because
    // AssetBundleManager asks for assets in lower case while ResourceManager keeps the caller's
    // spelling.
    std::map<std::string, std::vector<std::string>> paths_ = {
        {"ui|panel", {"Assets/UI/Panel.prefab", "Assets/Other.prefab"}},
        {"ui|Panel", {"Assets/UI/Panel.prefab"}},
        {"levels|Arena", {"Assets/Scenes/Arena.unity"}},
    };
    std::vector<std::pair<std::string, std::string>> asked_;
    std::vector<std::string> additiveLoads_;
    std::vector<std::string> singleLoads_;
    std::shared_ptr<engine::AsyncOperation> scene_ = std::make_shared<engine::AsyncOperation>();
};

TEST_F(SimulationTest, TheSwitchesAndHooksStartOffAndResetClearsThem) {
    EXPECT_FALSE(RuntimeEnv::IsEditorMode());
    EXPECT_FALSE(RuntimeEnv::IsSimulateAsset());
    EXPECT_FALSE(ABM::IsSimulationMode());
    InstallHooks();
    EXPECT_TRUE(ABM::IsSimulationMode());
    EXPECT_EQ(RuntimeEnv::LoadMainAssetAtPath("Assets/UI/Panel.prefab"), text_);
    // Both paths listed under "ui|panel" come back; choosing one is left to the caller.
    EXPECT_EQ(RuntimeEnv::GetAssetPathsFromAssetBundleAndAssetName("ui", "panel").size(), 2u);
    EXPECT_EQ(RuntimeEnv::LoadLevelAsyncInPlayMode("x"), scene_);
    RuntimeEnv::Reset();
    EXPECT_FALSE(ABM::IsSimulationMode());
    EXPECT_EQ(RuntimeEnv::m_LoadMainAssetAtPath, nullptr);
}

TEST_F(SimulationTest, MissingHooksAreReportedInsteadOfCrashing) {
    RuntimeEnv::SetEditorMode(true);
    RuntimeEnv::SetSimulateMode(true);
    EXPECT_TRUE(RuntimeEnv::GetAssetPathsFromAssetBundleAndAssetName("ui", "panel").empty());
    EXPECT_EQ(RuntimeEnv::LoadMainAssetAtPath("p"), nullptr);
    EXPECT_EQ(RuntimeEnv::LoadLevelAdditiveAsyncInPlayMode("p"), nullptr);
    EXPECT_EQ(RuntimeEnv::LoadLevelAsyncInPlayMode("p"), nullptr);
    // Counted before the manager calls below, so the four messages belong to the four direct calls
    // above.
    EXPECT_EQ(log_->Count("is not installed"), 4u);

    EXPECT_EQ(ABM::LoadAssetAsync("ui", "panel", engine::AssetType::Any), nullptr);
    // A scene load without a hook still gives an operation, already done, whereas an asset load
    // gives null. Code waiting on the scene therefore ends.
    auto level = ABM::LoadLevelAsync("levels", "Arena", true);
    EXPECT_TRUE(level->IsDone());
}

TEST_F(SimulationTest, TheAssetBundleManagerAnswersFromTheEditorAtOnce) {
    InstallHooks();
    // There is no manifest to fetch in simulation, hence no operation to wait for.
    EXPECT_EQ(ABM::Initialize("PublishAssets"), nullptr);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Info, "[AssetBundleManager] Simulation Mode: Enabled"));

    auto op = ABM::LoadAssetAsync("UI", "Panel", engine::AssetType::Template);
    ASSERT_NE(op, nullptr);
    // The caller passed "UI" and "Panel"; both were lowered before the hook was asked.
    EXPECT_EQ(asked_.back(), std::make_pair(std::string("ui"), std::string("panel")));
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Update());
    // "ui|panel" has two paths, and the object comes from the first.
    EXPECT_EQ(op->GetAsset(), text_);
    EXPECT_TRUE(ABM::InProgressOperations().empty());
    EXPECT_TRUE(ABM::LoadingAssetBundles().empty());  // no bundle is ever loaded

    EXPECT_EQ(ABM::LoadAssetAsync("ui", "Missing", engine::AssetType::Any), nullptr);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error,
                               "[AssetBundleManager] There is no asset with name \"missing\" in ui"));
    // Null even though "ui|panel" has paths: sub-assets get no answer in simulation.
    EXPECT_EQ(ABM::LoadSubAssetAsync("ui", "panel", engine::AssetType::Sprite), nullptr);

    // The optional tells a callback that never ran from one that ran with a null object.
    std::optional<engine::Object*> received;
    abm_->LoadAsyncPrefab("UI", "panel", [&](engine::Object* object) { received = object; });
    EXPECT_EQ(received, text_);  // no frame needed
}

TEST_F(SimulationTest, ScenesComeFromTheEditorHookOfTheRightMode) {
    InstallHooks();
    // The last argument selects the hook: true goes to the additive one, false to the single one.
    // The vectors below show that each was called once.
    auto added = ABM::LoadLevelAsync("levels", "Arena", true);
    auto replaced = ABM::LoadLevelAsync("levels", "Arena", false);
    EXPECT_TRUE(
        log_->Contains(engine::LogLevel::Info, "[AssetBundleManager] Loading Arena from levels bundle"));
    EXPECT_EQ(additiveLoads_, std::vector<std::string>{"Assets/Scenes/Arena.unity"});
    EXPECT_EQ(singleLoads_, std::vector<std::string>{"Assets/Scenes/Arena.unity"});
    // The returned operation follows the hook's own operation, so it stays open until scene_
    // completes.
    EXPECT_FALSE(added->IsDone());
    scene_->Complete();
    EXPECT_TRUE(added->IsDone());
    EXPECT_TRUE(replaced->IsDone());

    // An unknown scene is logged and gives a finished operation. Its name keeps its case in the
    // message, unlike the asset name "missing" in the test above.
    auto missing = ABM::LoadLevelAsync("levels", "Nowhere", true);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "There is no scene with name \"Nowhere\" in levels"));
}

TEST_F(SimulationTest, TheResourceManagerAnswersSynchronouslyWithUnchangedAssetNames) {
    InstallHooks();
    bool ready = false;
    // The callback runs inside the call, so `ready` is checked without stepping a frame.
    rm_->Initialize("PublishAssets", [&] { ready = true; });
    EXPECT_TRUE(ready);

    std::optional<ResourceManager::AssetArray> received;
    rm_->LoadLuaPrefab("UI", {"Panel"},
                       [&](ResourceManager::AssetArray objects) { received = std::move(objects); });
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, ResourceManager::AssetArray{text_});
    // The bundle name is lowered, the asset name is not. The lookup therefore uses the "ui|Panel"
    // entry.
    EXPECT_EQ(asked_.back(), std::make_pair(std::string("ui"), std::string("Panel")));

    bool called = false;
    // "Panel" exists and "Ghost" does not. One missing name withholds the callback for the whole
    // request, so no partial array is delivered.
    rm_->LoadPrefab("ui", std::vector<std::string>{"Panel", "Ghost"},
                    [&](const ResourceManager::AssetArray&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "There is no asset with name \"Ghost\" in ui"));
}

// One row for the server test: the text to put in the resource file and whether the error message
// is expected.
struct ServerResource {
    const char* contents;  // nullptr: no resource file
    bool error;
};

TEST_F(SimulationTest, TheDevelopmentServerNeedsANonBlankResource) {
    const std::string previousRoot = engine::Resources::root();
    const std::string root = DataDir() + "builtin";
    std::filesystem::create_directories(root);
    // The resource root is static state, so the earlier one is put back at the end of the test.
    engine::Resources::SetRoot(root);
    // The rows are no file, white space only, and an address with blanks around it. The first two
    // count as not found.
    for (const ServerResource& c : {ServerResource{nullptr, true}, ServerResource{" \n\t ", true},
                                    ServerResource{"  http://127.0.0.1:7888/bundles \n", false}}) {
        SCOPED_TRACE(c.contents == nullptr ? "none" : c.contents);
        // Drops resources loaded by the previous row, which could otherwise answer in place of the
        // new file. Removing a file that does not exist is no error, so the first row passes here
        // too.
        engine::Resources::UnloadAll();
        std::filesystem::remove(root + "/AssetBundleServerURL.txt");
        if (c.contents != nullptr) {
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the server call reads it.
            std::ofstream(root + "/AssetBundleServerURL.txt") << c.contents;
        }
        // An error left from the row before would satisfy Contains below.
        log_->Clear();
        ABM::SetDevelopmentAssetBundleServer();
        EXPECT_EQ(log_->Contains(engine::LogLevel::Error,
                                 "[AssetBundleManager] Development Server URL could not be found."),
                  c.error);
    }
    engine::Resources::SetRoot(previousRoot);
}

}  // namespace
