// The resource managers as scripts see them: GetLoadedAssetBundle's two results, the event and
// properties of the asset bundle manager, and Lua functions as the managers' callbacks.
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaHelper.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace api_test {
namespace {

using TvFramework::AssetBundleManager;

// The bundle manager's state and LuaHelper's manager lookup are class-wide and would outlive a
// test, so both are cleared around each one. The base SetUp comes first and the base TearDown
// last, so the resets happen while the engine and the interpreter still exist.
class ResourcesApiTest : public ScriptApiFixture {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        AssetBundleManager::ResetState();
    }
    void TearDown() override {
        // Empty functions drop the lambdas a test installed, so that the next test does not ask
        // for managers that belonged to this one's nodes.
        TvFramework::LuaHelper::SetManagerLookup({}, {});
        AssetBundleManager::ResetState();
        ScriptApiFixture::TearDown();
    }
};

TEST_F(ResourcesApiTest, GetLoadedAssetBundleGivesTwoResults) {
    // select('#') counts results even when they are nil. Comparing bundle and err with nil could
    // not tell two nils from a single one, so the count is taken separately.
    Run("count = select('#', AssetBundleManager.GetLoadedAssetBundle('absent', nil))"
        "; bundle, err = AssetBundleManager.GetLoadedAssetBundle('absent', nil)");
    EXPECT_EQ(Number("count"), 2);
    EXPECT_TRUE(Bool("bundle == nil and err == nil"));
    EXPECT_FALSE(Bool("AssetBundleManager.IsAssetBundleDownloaded('absent')"));
}

TEST_F(ResourcesApiTest, OverrideBaseDownloadingURLTakesHandlersInTheEventForm) {
    // The reference is to the same event the Lua property changes, so its size shows from C++ what
    // each script line did.
    auto& event = AssetBundleManager::overrideBaseDownloadingURL();
    Run(R"(
        f = function(name) return "http://127.0.0.1/" .. name end
        g = function(name) return name end
        AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL + f
        AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL + g
    )");
    EXPECT_EQ(event.size(), 2u);
    // f and g are globals because this is a new chunk that has to name the same function again.
    // The removal must find the handler made earlier from f, which takes the count from 2 to 1 and
    // leaves g.
    Run("AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL - f");
    EXPECT_EQ(event.size(), 1u);
    // Plain assignment replaces instead of adding: g goes and f comes in, so the size stays 1
    // where a + would have made it 2.
    Run("AssetBundleManager.overrideBaseDownloadingURL = f");  // the only script handler
    EXPECT_EQ(event.size(), 1u);
    Run("AssetBundleManager.overrideBaseDownloadingURL = nil");
    EXPECT_TRUE(event.empty());
    // A number is neither nil nor something callable, so the assignment raises. Error returns an
    // empty string only for a chunk that ran through.
    EXPECT_NE(Error("AssetBundleManager.overrideBaseDownloadingURL = 3"), "");
}

// The delegate type is nested in the manager, where scripts written for the shell look for it.
TEST_F(ResourcesApiTest, TheOverrideDelegateTypeIsReachableThroughTheManager) {
    auto& event = AssetBundleManager::overrideBaseDownloadingURL();
    Run(R"(
        local Delegate = AssetBundleManager.OverrideBaseDownloadingURLDelegate
        sameType = Delegate == OverrideBaseDownloadingURLDelegate
        d = Delegate.New(function(name) return "http://127.0.0.1/" .. name end)
        AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL + d
    )");
    EXPECT_TRUE(Bool("sameType"));
    ASSERT_EQ(event.size(), 1u);
    // Calling the event from C++ runs the Lua function inside the delegate and brings its string
    // result back.
    EXPECT_EQ(event("ui"), "http://127.0.0.1/ui");
    Run("AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL - d");
    EXPECT_TRUE(event.empty());
}

TEST_F(ResourcesApiTest, PropertiesReadAndWriteTheClassWideState) {
    // The enum can be written as a number or as a member name, but reads back as a number: 1 is
    // JustErrors, and 'All' comes back as 0.
    Run("AssetBundleManager.logMode = 1");
    EXPECT_EQ(AssetBundleManager::logMode(), AssetBundleManager::LogMode::JustErrors);
    Run("AssetBundleManager.logMode = 'All'");
    EXPECT_EQ(Number("AssetBundleManager.logMode"), 0);
    // 5 lies outside the enum. The message has to contain a valid member name, so that a script
    // writer can see what is accepted.
    EXPECT_NE(Error("AssetBundleManager.logMode = 5").find("JustErrors"), std::string::npos);
    Run("AssetBundleManager.ActiveVariants = { 'hd', 'cn' }");
    // The order of the Lua list is kept, so 'cn' is at index 2 in Lua and at index 1 in the
    // vector.
    EXPECT_EQ(AssetBundleManager::ActiveVariants(), (std::vector<std::string>{"hd", "cn"}));
    EXPECT_TRUE(Bool("AssetBundleManager.ActiveVariants[2] == 'cn'"));
    Run("AssetBundleManager.AssetBundleManifestObject = nil");
    EXPECT_TRUE(Bool("AssetBundleManager.AssetBundleManifestObject == nil"));  // write-only
}

TEST_F(ResourcesApiTest, AssetLoadersTakeTheTypeAsAClassANameOrNil) {
    // Without a manifest each load logs the initialisation error and still hands back its
    // operation, which scripts hold as an opaque value.
    for (const char* type : {"Texture2D", "'Sprite'", "'texture'", "nil", "4"}) {
        // Each entry is pasted into the call as Lua source. Texture2D is therefore the class
        // itself, while the entries with inner quotes are names, one of them in lower case.
        EXPECT_TRUE(Bool(std::string("AssetBundleManager.LoadAssetAsync('ui', 'icon', ") + type + ") ~= nil"))
            << type;
    }
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, AssetBundleManager::kInitializeError));
    EXPECT_NE(Error("AssetBundleManager.LoadAssetAsync('ui', 'icon', 'Nonsense')").find("asset type"),
              std::string::npos);
    // Numbers are checked too: 4 was accepted in the loop above, 42 is refused with the same
    // message as an unknown name.
    EXPECT_NE(Error("AssetBundleManager.LoadAssetAsync('ui', 'icon', 42)").find("asset type"),
              std::string::npos);
}

TEST_F(ResourcesApiTest, LuaFunctionsBecomeTheManagersCallbacks) {
    engine::Node* start = engine::Node::Create("Main");
    start->AddComponent<AssetBundleManager>();
    start->AddComponent<TvFramework::ResourceManager>();
    // The lookups hold the start node weakly, so once it is destroyed they return null instead of
    // a dangling component.
    engine::WeakRef<engine::Node> weak(start);
    TvFramework::LuaHelper::SetManagerLookup(
        [weak]() -> engine::Component* {
            return weak.Get() ? weak.Get()->GetComponent<TvFramework::ResourceManager>() : nullptr;
        },
        [weak]() -> engine::Component* {
            return weak.Get() ? weak.Get()->GetComponent<AssetBundleManager>() : nullptr;
        });
    // The two equal GetResManager calls check that one component gives equal Lua values each time
    // it is handed over. The extra nil test is needed because two nils would compare equal as
    // well.
    Run(R"(
        local abm = LuaHelper.GetAssetBundleManager()
        calls = {}
        abm:AsyncCallBack(function() calls[#calls + 1] = "async" end)
        -- The task forms hand the task back without running it.
        idle = abm:OnCallBack(function() calls[#calls + 1] = "never" end)
        task = abm:OnCallBack(function() calls[#calls + 1] = "task" end)
        startedBefore = task.isStarted
        task:Start()
        task:Start()  -- once only
        sameRes = LuaHelper.GetResManager() == LuaHelper.GetResManager() and LuaHelper.GetResManager() ~= nil
    )");
    EXPECT_EQ(Number("#calls"), 0);  // both wait one frame
    EXPECT_TRUE(Bool("not startedBefore and task.isStarted and not task.isDone and not idle.isStarted"));
    // The frames are stepped by hand because the callbacks run from the engine's loop and not
    // inside the calls that queued them. Afterwards calls holds two entries: the second Start
    // added none, and the idle task, which was not started, added none either.
    engine::Runtime::Step(1.0 / 60.0);
    engine::Runtime::Step(1.0 / 60.0);
    EXPECT_TRUE(Bool("#calls == 2 and sameRes"));
    EXPECT_EQ(String("table.concat(calls, ',')"), "async,task");
    EXPECT_TRUE(Bool("task.isDone and not idle.isDone"));
    TvFramework::LuaHelper::SetManagerLookup({}, {});
    EXPECT_TRUE(Bool("LuaHelper.GetResManager() == nil"));  // no Lua manager to stand beside
}

}  // namespace
}  // namespace api_test
