// The asset machinery inside the real frame loop: completions at FramePoint::BeforeUpdate, node
// templates and scenes from bundles, and Runtime::Reset clearing everything.
#include "AssetTestSupport.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/NodeJson.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Works on the runtime's global state, so it resets before and after each test; a bundle or scene
// left by one test would otherwise be there for the next.
class AssetFrameLoopTest : public ::testing::Test {
  protected:
    void SetUp() override { Runtime::Reset(); }
    void TearDown() override { Runtime::Reset(); }

    // A template "Panel" with a child "Title", saved by the node writer so the text is what the
    // loader expects.
    static std::string PanelJson() {
        Node* panel = Node::CreateDetached("Panel");
        Node* title = Node::CreateDetached("Title");
        title->transform()->SetParent(panel->transform(), false);
        std::string json = SaveNodeTree(*panel);
        // The text is taken first, since the node cannot be read after this call.
        Object::DestroyImmediate(panel);
        return json;
    }

    static std::string SceneJson(const std::string& rootName) {
        Node* root = Node::CreateDetached(rootName);
        std::string json = SaveSceneTree("main", {root});
        Object::DestroyImmediate(root);
        return json;
    }

    static std::vector<std::uint8_t> Bundle(const std::string& name) {
        AssetBundleWriter writer(name);
        // The tests ask for this asset as "panel", the file name without its folder or extension.
        writer.AddTemplate("assets/ui/panel.prefab", PanelJson());
        // Added under its full path; a test loads it both by that path and by the last part,
        // "main".
        writer.AddScene("Game/Scenes/main", SceneJson("StartUp"));
        writer.AddText("notes.txt", "n");
        std::vector<std::uint8_t> out;
        std::string error;
        // ASSERT needs a function returning void, so a failed write is only recorded here and the
        // caller still receives whatever bytes there are.
        EXPECT_TRUE(writer.Write(out, error)) << error;
        return out;
    }
};

TEST_F(AssetFrameLoopTest, AsyncLoadsCompleteInTheNextFrame) {
    auto create = AssetBundle::LoadFromMemoryAsync(Bundle("ui"));
    // The bytes are already in memory, yet the load does not finish until a frame runs.
    EXPECT_FALSE(create->IsDone());
    Runtime::Step(0.02);
    ASSERT_TRUE(create->IsDone());
    AssetBundle* bundle = create->assetBundle();
    ASSERT_NE(bundle, nullptr);

    // Asked for during a frame (after the asset point ran): done in the following frame, not this one.
    std::shared_ptr<AssetBundleRequest> request;
    // Zero means "not yet" in both counters. If the request never finishes, doneIn stays 0 and the
    // comparison with askedIn + 1 fails.
    int askedIn = 0;
    int doneIn = 0;
    // The hook captures the locals above by reference and is declared after them, so it is
    // destroyed before they are. Its frame point comes after BeforeUpdate, so a request made here
    // has missed this frame's completions.
    ScopedFrameHook ask(FramePoint::Animation, [&] {
        if (request == nullptr) {
            request = bundle->LoadAssetAsync("panel", AssetType::Template);
            askedIn = Time::frameCount();
        } else if (doneIn == 0 && request->IsDone()) {
            doneIn = Time::frameCount();
        }
    });
    // One frame to ask and one to finish; the other two leave room for a late completion to show
    // as a wrong number.
    for (int i = 0; i < 4; ++i) {
        Runtime::Step(0.02);
    }
    EXPECT_EQ(doneIn, askedIn + 1);
    EXPECT_NE(request->asset(), nullptr);
}

TEST_F(AssetFrameLoopTest, FetchesAreObservedByFrames) {
    assets_test::TempDir dir;
    dir.Write("a.txt", std::string("frame"));
    auto request = UrlRequest::Get("file://" + dir.File("a.txt"));
    // At most 500 rounds of 2 ms, about a second of sleeping, so a fetch that never finishes fails
    // the assertion below instead of hanging the test.
    for (int i = 0; i < 500 && !request->IsDone(); ++i) {
        EXPECT_FALSE(request->IsDone());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The request is given a frame in each round, because its completion is delivered by the
        // frame loop and sleeping alone would not bring it.
        Runtime::Step(0.02);
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->text(), "frame");
}

TEST_F(AssetFrameLoopTest, TemplatesInstantiateFromTheirPrototype) {
    AssetBundle* bundle = AssetBundle::LoadFromMemory(Bundle("ui"));
    ASSERT_NE(bundle, nullptr);
    auto* panel = bundle->LoadAsset<NodeTemplateAsset>("panel", AssetType::Template);
    ASSERT_NE(panel, nullptr);
    Node* prototype = panel->Prototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_FALSE(prototype->activeInHierarchy());  // detached: its hooks never run

    Node* copy = panel->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, prototype);
    // The copy lands in the active scene, unlike the detached prototype it was made from.
    EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
    ASSERT_EQ(copy->transform()->childCount(), 1);
    EXPECT_EQ(copy->transform()->GetChild(0)->name(), "Title");

    // Unloading with objects takes the prototype with it; the instance belongs to the scene.
    WeakRef<Node> prototypeHandle(prototype);
    WeakRef<Node> copyHandle(copy);
    // The raw prototype pointer must not be used from here on; the weak references can still be
    // asked whether their nodes live.
    bundle->Unload(true);
    EXPECT_FALSE(prototypeHandle);
    EXPECT_TRUE(copyHandle);
}

TEST_F(AssetFrameLoopTest, ScenesLoadByPathOrNameFromLoadedBundles) {
    ASSERT_NE(AssetBundle::LoadFromMemory(Bundle("scenes")), nullptr);
    // The plain load needs no step: the scene and its root can be read right after the call.
    SceneManager::LoadScene("Game/Scenes/main");
    Scene* main = SceneManager::GetSceneByName("Game/Scenes/main");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->rootCount(), 1);
    EXPECT_EQ(main->roots()[0]->name(), "StartUp");

    // Additive keeps the scene already loaded, so the count becomes 2 although both come from the
    // same bundle entry.
    auto additive = SceneManager::LoadSceneAsync("main", LoadSceneMode::Additive);
    Runtime::Step(0.02);
    EXPECT_TRUE(additive->IsDone());
    EXPECT_TRUE(additive->error().empty()) << additive->error();
    EXPECT_EQ(SceneManager::sceneCount(), 2);

    // An unknown scene still completes its operation and reports through error(), so code waiting
    // on IsDone does not wait forever.
    auto unknown = SceneManager::LoadSceneAsync("Game/Scenes/none");
    Runtime::Step(0.02);
    EXPECT_TRUE(unknown->IsDone());
    EXPECT_FALSE(unknown->error().empty());
}

TEST_F(AssetFrameLoopTest, ResetUnloadsEveryBundle) {
    ASSERT_NE(AssetBundle::LoadFromMemory(Bundle("ui")), nullptr);
    // Holding the request keeps it readable after the reset, which is how the test sees that it
    // never completes.
    auto pending = AssetBundle::LoadFromMemoryAsync(Bundle("other"));
    Runtime::Reset();
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    Runtime::Step(0.02);
    EXPECT_FALSE(pending->IsDone());  // dropped, never run
    // Loading works again after a reset, also under a bundle name used before it.
    EXPECT_NE(AssetBundle::LoadFromMemory(Bundle("ui")), nullptr);
}

}  // namespace
