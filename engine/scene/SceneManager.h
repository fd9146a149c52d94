#pragma once

#include "engine/scene/Scene.h"
#include "engine/task/AsyncOperation.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Node;

enum class LoadSceneMode { Single, Additive };

// Builds the nodes of the scene being loaded (its path says which) with scene.CreateNode or
// Node::Create (which targets the scene under construction while a provider runs). Returns false
// for a scene it does not know. No hook runs while it builds: Awake and OnEnable of the new scene's
// components run once it is complete. The assets layer registers the real provider.
using SceneProvider = std::function<bool(Scene& scene)>;

// Loaded scenes, the active one (where Node::Create puts new roots), and scene loads.
//
// Timing: a load or unload asked for between frames happens at once (LoadScene, UnloadScene) or at
// the end of the next frame (the async forms). Asked for inside a frame, both happen at the end of
// that frame, after deferred destruction, so no hook of a scene being unloaded is running. A single
// load unloads every listed scene (nodes marked DontDestroyOnLoad survive) after the new scene was
// built successfully; if the provider fails nothing is unloaded.
class SceneManager {
  public:
    // Never null: an empty "Untitled" scene exists from start-up and after Runtime::Reset.
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    // A new empty, loaded scene beside the others. Null (and an error) if the name is taken.
    static Scene* CreateScene(std::string name);

    // The listed scenes (loaded, in load order); the two hidden scenes are not among them.
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    // By path or by name.
    static Scene* GetSceneByName(std::string_view nameOrPath);

    static void SetSceneProvider(SceneProvider provider);

    static void LoadScene(std::string path, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string path,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Refused (warning, false) for the last listed scene and for the hidden scenes.
    static bool UnloadScene(Scene* scene);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

    // Moves a root node and its subtree to another scene; hooks run if that changes whether it lives.
    static void MoveNodeToScene(Node* node, Scene* scene);

    // Listeners, called after a load completed, after an unload, and when the active scene changed.
    static int AddSceneLoadedListener(std::function<void(Scene*, LoadSceneMode)> listener);
    static int AddSceneUnloadedListener(std::function<void(Scene*)> listener);
    static int AddActiveSceneChangedListener(std::function<void(Scene* previous, Scene* next)> listener);
    static void RemoveListener(int id);

    // The hidden scenes.
    static Scene* DontDestroyOnLoadScene();
    static Scene* DetachedScene();
};

}  // namespace engine
