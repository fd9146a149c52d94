/*
 * Keeps the engine's scenes in one process-wide registry and creates, loads, activates, unloads
 * and tears them down. SceneManager's static calls forward to it: a plain load or unload runs at
 * once between frames and is queued as a closure inside one, while the async forms are queued in
 * both cases. ProcessRequests later runs the queue. Load builds a scene off the list and touches
 * the listed ones only after the build succeeded. Load and Unload empty a scene with DestroyScene
 * and delete it themselves afterwards. The accessors call EnsureDefault first, so they can return
 * a scene even right after start-up.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace detail {

// The function-local static is built on the first call, so other static initialisers can use the
// registry in whatever order they run.
SceneRegistry& SceneRegistry::Get() {
    static SceneRegistry registry;
    return registry;
}

// Restores the registry's invariants: both hidden scenes exist, at least one scene is listed, and
// active_ is not null. Each part is tested separately, so a repeated call costs four checks and
// repairs only what is missing, such as active_ after DestroyScene removed the last listed scene.
void SceneRegistry::EnsureDefault() {
    if (detached_ == nullptr) {
        detached_ = new Scene("Detached", Scene::Kind::Detached);
    }
    if (dontDestroy_ == nullptr) {
        dontDestroy_ = new Scene("DontDestroyOnLoad", Scene::Kind::DontDestroyOnLoad);
        dontDestroy_->loaded_ = true;
    }
    if (listed_.empty()) {
        auto* scene = new Scene("Untitled", Scene::Kind::Regular);
        scene->loaded_ = true;
        listed_.push_back(scene);
    }
    if (active_ == nullptr) {
        active_ = listed_.front();
    }
}

Scene* SceneRegistry::Active() {
    EnsureDefault();
    return active_;
}

// building_ is not in listed_ while its provider runs, so this is how new roots reach a scene that
// is still off the list.
Scene* SceneRegistry::CreationTarget() {
    EnsureDefault();
    return building_ != nullptr ? building_ : active_;
}

Scene* SceneRegistry::DontDestroy() {
    EnsureDefault();
    return dontDestroy_;
}

Scene* SceneRegistry::Detached() {
    EnsureDefault();
    return detached_;
}

// With A, B and C listed and B active, the result is B, A, C, then the DontDestroyOnLoad scene.
// The detached scene is left out. The vector is a copy, so callers may change the list while
// walking it.
std::vector<Scene*> SceneRegistry::LiveScenesInSearchOrder() {
    EnsureDefault();
    std::vector<Scene*> out;
    out.reserve(listed_.size() + 1);
    out.push_back(active_);
    for (Scene* scene : listed_) {
        if (scene != active_) {
            out.push_back(scene);
        }
    }
    out.push_back(dontDestroy_);
    return out;
}

// Rewrites only the scene pointer of the node and its descendants; the roots lists are untouched.
// A root must be unlinked before this call and linked after it, because Unlink and LinkTo find the
// roots list through the node's current scene.
void SceneRegistry::SetScene(Node* node, Scene* scene) {
    node->scene_ = scene;
    for (int i = 0; i < node->transform()->childCount(); ++i) {
        SetScene(node->transform()->GetChild(i)->node(), scene);
    }
}

Scene* SceneRegistry::Create(std::string path) {
    EnsureDefault();
    if (path.empty()) {
        Log::Error("A scene needs a name.");
        return nullptr;
    }
    // Compares full paths of listed scenes only, so the two hidden scenes' names do not count as
    // taken.
    for (Scene* scene : listed_) {
        if (scene->path() == path) {
            Log::Error(Concat("A scene named '", path, "' already exists."));
            return nullptr;
        }
    }
    auto* scene = new Scene(std::move(path), Scene::Kind::Regular);
    scene->loaded_ = true;
    listed_.push_back(scene);
    return scene;
}

bool SceneRegistry::SetActive(Scene* scene) {
    EnsureDefault();
    // The list is searched by pointer before isLoaded is called, so a pointer to a scene that is
    // no longer listed is refused without being dereferenced.
    if (scene == nullptr || std::find(listed_.begin(), listed_.end(), scene) == listed_.end() ||
        !scene->isLoaded()) {
        Log::Error("SetActiveScene: the scene is not loaded.");
        return false;
    }
    if (scene == active_) {
        return true;
    }
    Scene* previous = active_;
    active_ = scene;
    // Iterates over a copy, since a listener may add or remove listeners and so reallocate the
    // vector. One removed during the round is still called in it.
    for (const auto& listener : std::vector<Listener>(listeners)) {
        if (listener.activeChanged) {
            listener.activeChanged(previous, scene);
        }
    }
    return true;
}

// Empties the scene and takes it off the list, but neither deletes it nor calls listeners; the
// caller does both. If it was active, the first remaining listed scene takes over, or null when
// none is left.
void SceneRegistry::DestroyScene(Scene* scene) {
    scene->MarkDestroying();
    // A root that is mid-destruction further up the stack cannot be destroyed from here; it moves
    // to the detached scene and finishes there. Each turn takes one root off; the bound only stops
    // hooks that keep hanging new roots on a scene being torn down, whatever its size.
    const std::size_t budget = 2 * scene->roots_.size() + 1024;
    for (std::size_t guard = 0; guard < budget && !scene->roots_.empty(); ++guard) {
        Node* root = scene->roots_.front();
        if (root->IsDestroyed()) {
            // The loop looks at the front root each turn, so this one has to leave the list or the
            // loop would make no progress. Unlink comes before SetScene because it needs the old
            // scene to find the list.
            root->transform()->Unlink();
            if (scene != detached_) {
                SetScene(root, Detached());
                root->transform()->LinkTo(nullptr);
            }
            continue;
        }
        Object::DestroyImmediate(root);
    }
    listed_.erase(std::remove(listed_.begin(), listed_.end(), scene), listed_.end());
    if (active_ == scene) {
        active_ = listed_.empty() ? nullptr : listed_.front();
    }
    if (building_ == scene) {
        building_ = nullptr;
    }
}

// Activation can run hooks that destroy roots or move them elsewhere. The weak references and the
// scene check skip those, and roots added meanwhile are not visited.
void SceneRegistry::Activate(Scene* scene) {
    const std::vector<Node*>& listed = scene->roots();
    std::vector<WeakRef<Node>> roots(listed.begin(), listed.end());
    for (const auto& ref : roots) {
        if (Node* root = ref.Get(); root != nullptr && root->scene() == scene) {
            Lifecycle::RefreshActivation(root);
        }
    }
}

// Whatever can fail comes first: a missing provider, a false result or an exception leaves the
// listed scenes as they were. The operation is null for a plain LoadScene; otherwise it gets Fail
// on those early exits, or Complete once the loaded listeners have run.
void SceneRegistry::Load(const std::string& path, LoadSceneMode mode,
                         const std::shared_ptr<AsyncOperation>& operation) {
    EnsureDefault();
    auto fail = [&](const std::string& why) {
        Log::Error(Concat("Scene '", path, "' could not be loaded: ", why));
        if (operation) {
            operation->Fail(why);
        }
    };
    if (!provider) {
        fail("no scene provider is registered");
        return;
    }
    // Built off the list, unloaded: no hook runs until the whole scene exists.
    auto* scene = new Scene(path, Scene::Kind::Regular);
    // A provider may itself start a load. Saving the outer value lets node creation go back to the
    // outer scene when the inner build ends.
    Scene* outer = building_;
    building_ = scene;
    bool built = false;
    try {
        built = provider(*scene);
    } catch (const std::exception& error) {
        Log::Error(Concat("Exception while building scene '", path, "': ", error.what()));
    } catch (...) {
        Log::Error(Concat("Exception while building scene '", path, "'"));
    }
    building_ = outer;
    if (!built) {
        DestroyScene(scene);
        delete scene;
        fail("the provider does not know it or failed to build it");
        return;
    }
    if (mode == LoadSceneMode::Single) {
        // DestroyScene erases from listed_, so the loop needs its own copy. The new scene is
        // pushed before the old ones go, which keeps the list from running empty and EnsureDefault
        // from adding an "Untitled" scene halfway through.
        std::vector<Scene*> old = listed_;
        listed_.push_back(scene);
        SetActive(scene);
        for (Scene* previous : old) {
            DestroyScene(previous);
            // The unloaded scene is empty but still allocated here; listeners must not keep the
            // pointer, as it is deleted right after the round.
            for (const auto& listener : std::vector<Listener>(listeners)) {
                if (listener.unloaded) {
                    listener.unloaded(previous);
                }
            }
            delete previous;
        }
        MutableTime().levelLoadTime = FrameTime();
    } else {
        listed_.push_back(scene);
    }
    scene->loaded_ = true;
    Activate(scene);
    for (const auto& listener : std::vector<Listener>(listeners)) {
        if (listener.loaded) {
            listener.loaded(scene, mode);
        }
    }
    if (operation) {
        operation->Complete();
    }
}

bool SceneRegistry::Unload(Scene* scene) {
    EnsureDefault();
    if (scene == nullptr) {
        return false;
    }
    if (scene->kind() != Scene::Kind::Regular) {
        Log::Warning(Concat("The hidden scene '", scene->name(), "' can't be unloaded."));
        return false;
    }
    if (std::find(listed_.begin(), listed_.end(), scene) == listed_.end()) {
        return false;
    }
    if (listed_.size() == 1) {
        Log::Warning(Concat("Unloading the last loaded scene '", scene->path(), "' is not supported."));
        return false;
    }
    // Taken before DestroyScene, which replaces active_. With A and B listed and A active,
    // unloading A makes B active and the change listeners receive (null, B).
    Scene* previousActive = active_;
    DestroyScene(scene);
    for (const auto& listener : std::vector<Listener>(listeners)) {
        if (listener.unloaded) {
            listener.unloaded(scene);
        }
        if (listener.activeChanged && previousActive == scene) {
            listener.activeChanged(nullptr, active_);
        }
    }
    delete scene;
    return true;
}

void SceneRegistry::MoveToScene(Node* node, Scene* scene) {
    if (node == nullptr || scene == nullptr || scene->IsDestroyed() || node->IsDestroyed()) {
        return;
    }
    if (node->transform()->parent() != nullptr) {
        Log::Error(Concat("MoveNodeToScene: '", node->name(), "' is not a root node."));
        return;
    }
    if (node->scene() == scene) {
        return;
    }
    // The order matters: Unlink needs the old scene, LinkTo the new one. The node lands last among
    // the new scene's roots, and activation is refreshed once it is in place.
    node->transform()->Unlink();
    SetScene(node, scene);
    node->transform()->LinkTo(nullptr);
    Lifecycle::RefreshActivation(node);
}

void SceneRegistry::Queue(std::function<void()> request) {
    requests_.push_back(std::move(request));
}

void SceneRegistry::ProcessRequests() {
    // Requests made by the hooks these run are honoured in the same pass, within a bound.
    std::size_t done = 0;
    // Indexed because a running request may push more and reallocate the vector; moving the
    // request out first keeps its closure alive through that. With 300 queued, 256 run and 44 stay
    // for the next call.
    for (; done < requests_.size() && done < 256; ++done) {
        auto request = std::move(requests_[done]);
        request();
    }
    requests_.erase(requests_.begin(), requests_.begin() + static_cast<std::ptrdiff_t>(done));
}

void SceneRegistry::TearDown() {
    building_ = nullptr;
    requests_.clear();
    EnsureDefault();
    // Destroy hooks may create nodes; sweep until everything is gone.
    for (int pass = 0; pass < 8; ++pass) {
        // Copied afresh on each pass, so scenes that hooks created during the previous pass are
        // swept too. A pass that finds no roots ends the sweep.
        std::vector<Scene*> all = listed_;
        all.push_back(dontDestroy_);
        all.push_back(detached_);
        bool any = false;
        for (Scene* scene : all) {
            while (!scene->roots_.empty()) {
                any = true;
                Node* root = scene->roots_.front();
                if (root->IsDestroyed()) {
                    root->transform()->Unlink();
                    continue;
                }
                Object::DestroyImmediate(root);
            }
        }
        if (!any) {
            break;
        }
    }
    for (Scene* scene : listed_) {
        delete scene;
    }
    delete dontDestroy_;
    delete detached_;
    listed_.clear();
    active_ = dontDestroy_ = detached_ = nullptr;
    // nextListenerId is not reset, so an id handed out before the teardown cannot remove a
    // listener added after it.
    listeners.clear();
    provider = nullptr;
    EnsureDefault();
}

}  // namespace detail

using detail::SceneRegistry;

Scene* SceneManager::GetActiveScene() {
    return SceneRegistry::Get().Active();
}
bool SceneManager::SetActiveScene(Scene* scene) {
    return SceneRegistry::Get().SetActive(scene);
}
Scene* SceneManager::CreateScene(std::string name) {
    return SceneRegistry::Get().Create(std::move(name));
}

int SceneManager::sceneCount() {
    // Called for its side effect: it creates the default scene if needed, so the count is at least
    // one.
    SceneRegistry::Get().Active();
    return static_cast<int>(SceneRegistry::Get().Listed().size());
}

Scene* SceneManager::GetSceneAt(int index) {
    SceneRegistry::Get().Active();
    const auto& listed = SceneRegistry::Get().Listed();
    return index >= 0 && index < static_cast<int>(listed.size()) ? listed[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

// Path and name are tested together for each scene, so an earlier scene matching by name wins over
// a later one matching by path.
Scene* SceneManager::GetSceneByName(std::string_view nameOrPath) {
    SceneRegistry::Get().Active();
    for (Scene* scene : SceneRegistry::Get().Listed()) {
        if (scene->path() == nameOrPath || scene->name() == nameOrPath) {
            return scene;
        }
    }
    return nullptr;
}

void SceneManager::SetSceneProvider(SceneProvider provider) {
    SceneRegistry::Get().provider = std::move(provider);
}

void SceneManager::LoadScene(std::string path, LoadSceneMode mode) {
    if (!detail::InFrame()) {
        SceneRegistry::Get().Load(path, mode, nullptr);
        return;
    }
    SceneRegistry::Get().Queue(
        [path = std::move(path), mode] { SceneRegistry::Get().Load(path, mode, nullptr); });
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string path, LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    SceneRegistry::Get().Queue(
        [path = std::move(path), mode, operation] { SceneRegistry::Get().Load(path, mode, operation); });
    return operation;
}

// Inside a frame, true means only that a non-null scene was queued; Unload may still refuse it
// later. The weak reference yields null if the scene is gone by then, which Unload turns down.
bool SceneManager::UnloadScene(Scene* scene) {
    if (!detail::InFrame()) {
        return SceneRegistry::Get().Unload(scene);
    }
    WeakRef<Scene> ref(scene);
    SceneRegistry::Get().Queue([ref] { SceneRegistry::Get().Unload(ref.Get()); });
    return scene != nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto operation = std::make_shared<AsyncOperation>();
    WeakRef<Scene> ref(scene);
    SceneRegistry::Get().Queue([ref, operation] {
        if (SceneRegistry::Get().Unload(ref.Get())) {
            operation->Complete();
        } else {
            operation->Fail("the scene could not be unloaded");
        }
    });
    return operation;
}

void SceneManager::MoveNodeToScene(Node* node, Scene* scene) {
    SceneRegistry::Get().MoveToScene(node, scene);
}

// Each Add call fills one of the three callbacks and leaves the others null, which the dispatch
// loops test for. All three kinds share one id sequence, so RemoveListener needs no kind.
int SceneManager::AddSceneLoadedListener(std::function<void(Scene*, LoadSceneMode)> listener) {
    auto& registry = SceneRegistry::Get();
    registry.listeners.push_back({registry.nextListenerId, std::move(listener), nullptr, nullptr});
    return registry.nextListenerId++;
}

int SceneManager::AddSceneUnloadedListener(std::function<void(Scene*)> listener) {
    auto& registry = SceneRegistry::Get();
    registry.listeners.push_back({registry.nextListenerId, nullptr, std::move(listener), nullptr});
    return registry.nextListenerId++;
}

int SceneManager::AddActiveSceneChangedListener(std::function<void(Scene*, Scene*)> listener) {
    auto& registry = SceneRegistry::Get();
    registry.listeners.push_back({registry.nextListenerId, nullptr, nullptr, std::move(listener)});
    return registry.nextListenerId++;
}

void SceneManager::RemoveListener(int id) {
    auto& listeners = SceneRegistry::Get().listeners;
    listeners.erase(
        std::remove_if(listeners.begin(), listeners.end(), [id](const auto& l) { return l.id == id; }),
        listeners.end());
}

Scene* SceneManager::DontDestroyOnLoadScene() {
    return SceneRegistry::Get().DontDestroy();
}
Scene* SceneManager::DetachedScene() {
    return SceneRegistry::Get().Detached();
}

}  // namespace engine
