/*
 * Follows scenes through loading, unloading and node moves by reading one shared log of hook
 * calls. A scene provider stands in for real scene content: it builds a node with a `Spy` for
 * names that begin with "level" and turns down the rest, which makes a load fail. A load asked for
 * between frames runs at once, while an async load, or one asked for inside a hook, waits for the
 * end of a frame, so those tests call `Step()` before they look. Tests call `Take()` to drop setup
 * entries before the part they check.
 */
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/task/Task.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SceneManagerTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A provider that knows scenes named "level*" and gives each a node with a spy.
        SceneManager::SetSceneProvider([this](Scene& scene) {
            // `rfind` with position 0 matches only at the start of the name. Returning false
            // reports that the scene is not known.
            if (scene.name().rfind("level", 0) != 0) {
                return false;
            }
            Node* root = Node::Create(scene.name() + "-root");  // lands in the scene being built
            root->AddComponent<Spy>(&log, scene.name());
            // Logged after the spy is added, so an entry ahead of "Awake" shows that hooks are
            // held back while the scene is being built.
            log.push_back("built:" + scene.name());
            return true;
        });
    }
    // Hands over the entries so far and leaves the log empty, so the next check sees only what
    // came after.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

TEST_F(SceneManagerTest, SingleLoadBuildsThenUnloadsTheOldSceneButKeepsDontDestroyOnLoad) {
    Node* kept = Node::Create("kept");
    kept->AddComponent<Spy>(&log, "kept");
    // Has to come before the load, which destroys what is left in the old scene.
    Node::DontDestroyOnLoad(kept);
    Node* dropped = Node::Create("dropped");
    dropped->AddComponent<Spy>(&log, "dropped");
    // The load destroys `dropped`, so its raw pointer can't be used to ask whether it is still
    // alive.
    WeakRef<Node> keptRef(kept), droppedRef(dropped);
    Take();

    SceneManager::LoadScene("Game/Scenes/level1");
    // Built without hooks, old scene unloaded, then the new scene's hooks.
    EXPECT_THAT(Take(), ElementsAre("built:level1", "dropped:OnDisable", "dropped:OnDestroy", "level1:Awake",
                                    "level1:OnEnable"));
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
    Scene* active = SceneManager::GetActiveScene();
    EXPECT_EQ(active->name(), "level1");
    EXPECT_EQ(active->path(), "Game/Scenes/level1");
    // The scene that holds `kept` is not part of this count.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetSceneByName("level1"), active);
    EXPECT_NE(Node::Find("level1-root"), nullptr);
}

TEST_F(SceneManagerTest, AFailedLoadKeepsEverything) {
    ScopedLogCapture capture;
    Node* node = Node::Create("stays");
    WeakRef<Node> ref(node);
    SceneManager::LoadScene("unknown");
    EXPECT_TRUE(ref);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Scene 'unknown' could not be loaded"));
    // An async failure also ends the operation: `IsDone()` turns true and `error()` carries the
    // reason, so a waiting caller is not left hanging.
    auto operation = SceneManager::LoadSceneAsync("unknown");
    Step();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->error().empty());
}

TEST_F(SceneManagerTest, AsyncAndInFrameLoadsHappenAtTheEndOfAFrame) {
    // Nothing is built yet when the call returns; the work is done inside the next `Step()`.
    auto operation = SceneManager::LoadSceneAsync("level-a", LoadSceneMode::Additive);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_THAT(Take(), IsEmpty());
    Step();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->progress(), 1.0f);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Untitled");  // additive keeps the active scene
    Take();

    // A load asked for by a hook of the scene it unloads waits for the frame to finish.
    Spy* spy = SceneManager::GetSceneByName("level-a")->roots().front()->GetComponent<Spy>();
    // The spy belongs to the scene this load removes. Were the load to run at once, the spy would
    // be destroyed inside its own `Update`.
    spy->onUpdate = [](Spy&) { SceneManager::LoadScene("level-b"); };
    Step();
    EXPECT_THAT(Take(),
                ElementsAre("level-a:Start", "level-a:Update", "level-a:LateUpdate", "built:level-b",
                            "level-a:OnDisable", "level-a:OnDestroy", "level-b:Awake", "level-b:OnEnable"));
    // The default load mode replaces every loaded scene, so "Untitled" goes together with
    // "level-a".
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneManagerTest, AwaitingAnAsyncLoadFromATask) {
    // The log is passed as a parameter because a coroutine keeps its parameters in its own frame,
    // while captures stay in the lambda object.
    auto loader = [](std::vector<std::string>* out) -> Task {
        auto operation = SceneManager::LoadSceneAsync("level-x", LoadSceneMode::Additive);
        co_await operation;
        out->push_back("loaded@" + std::to_string(Time::frameCount()));
    };
    // The task needs a component to run on; `UpdateCounter` writes nothing to the log, so the
    // order below shows just the scene and the task.
    Node::Create("host")->AddComponent<UpdateCounter>()->StartTask(loader(&log));
    StepFrames(2);
    // Loaded at the end of frame 1; the waiting task sees it in frame 2's task phase, after Update.
    EXPECT_THAT(log, ElementsAre("built:level-x", "level-x:Awake", "level-x:OnEnable", "level-x:Start",
                                 "level-x:Update", "loaded@2", "level-x:LateUpdate"));
}

TEST_F(SceneManagerTest, UnloadRefusesTheLastSceneAndMovesActive) {
    ScopedLogCapture capture;
    Scene* first = SceneManager::GetActiveScene();
    // One scene must stay loaded, so this returns false with a warning and `first` remains usable.
    EXPECT_FALSE(SceneManager::UnloadScene(first));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Unloading the last loaded scene"));
    Scene* second = SceneManager::CreateScene("second");
    ASSERT_NE(second, nullptr);
    // Scene names are unique among loaded scenes; a duplicate gives null rather than the existing
    // scene.
    EXPECT_EQ(SceneManager::CreateScene("second"), nullptr);
    Node* inSecond = second->CreateNode("n");
    inSecond->AddComponent<Spy>(&log, "n");
    // `first` is the active scene here, so the unload also has to choose a new active one. The
    // pointer is dead afterwards.
    EXPECT_TRUE(SceneManager::UnloadScene(first));
    EXPECT_EQ(SceneManager::GetActiveScene(), second);
    // Even for this special scene the call returns an operation to wait on, and the count stays at
    // 1 after the frame.
    EXPECT_TRUE(SceneManager::UnloadSceneAsync(SceneManager::DontDestroyOnLoadScene()) != nullptr);
    Step();
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneManagerTest, MovingNodesBetweenScenesRunsHooksOnlyWhenLifeChanges) {
    // A detached node is not live: adding the spy runs no hooks, and both wait for the move into a
    // loaded scene.
    Node* node = Node::CreateDetached("prefab");
    node->AddComponent<Spy>(&log, "p");
    Scene* other = SceneManager::CreateScene("other");
    SceneManager::MoveNodeToScene(node, other);
    EXPECT_THAT(Take(), ElementsAre("p:Awake", "p:OnEnable"));
    // Moving from one live scene to another changes only the owner, so the spy hears nothing.
    SceneManager::MoveNodeToScene(node, SceneManager::GetActiveScene());
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(node->scene(), SceneManager::GetActiveScene());
    // Leaving the live scenes disables the node but does not destroy it, so there is no
    // "OnDestroy".
    SceneManager::MoveNodeToScene(node, SceneManager::DetachedScene());
    EXPECT_THAT(Take(), ElementsAre("p:OnDisable"));
}

}  // namespace
}  // namespace engine::test
