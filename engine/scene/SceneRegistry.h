#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

// The SceneManager's state. Internal to the engine.
class SceneRegistry {
  public:
    static SceneRegistry& Get();

    Scene* Active();
    // Where Node::Create puts a new root: the scene a provider is building, else the active scene.
    Scene* CreationTarget();
    Scene* DontDestroy();
    Scene* Detached();
    const std::vector<Scene*>& Listed() const { return listed_; }
    // Active scene first, then the other listed scenes, then the DontDestroyOnLoad scene.
    std::vector<Scene*> LiveScenesInSearchOrder();

    Scene* Create(std::string path);
    bool SetActive(Scene* scene);
    void Load(const std::string& path, LoadSceneMode mode, const std::shared_ptr<AsyncOperation>& operation);
    bool Unload(Scene* scene);
    void Queue(std::function<void()> request);
    // Runs the requests made during the frame (and before it); called at the frame's end.
    void ProcessRequests();
    static void SetScene(Node* node, Scene* scene);
    void MoveToScene(Node* node, Scene* scene);
    static SlotList<Node, RootSlot>& RootsOf(Scene* scene) { return scene->roots_; }

    SceneProvider provider;
    struct Listener {
        int id;
        std::function<void(Scene*, LoadSceneMode)> loaded;
        std::function<void(Scene*)> unloaded;
        std::function<void(Scene*, Scene*)> activeChanged;
    };
    std::vector<Listener> listeners;
    int nextListenerId = 1;

    // Destroys every scene and node (hooks run) and starts over with an empty "Untitled" scene.
    void TearDown();

  private:
    SceneRegistry() = default;
    void EnsureDefault();
    void DestroyScene(Scene* scene);
    void Activate(Scene* scene);

    std::vector<Scene*> listed_;
    Scene* active_ = nullptr;
    Scene* dontDestroy_ = nullptr;
    Scene* detached_ = nullptr;
    Scene* building_ = nullptr;
    std::vector<std::function<void()>> requests_;
};

}  // namespace engine::detail
