#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/ObjectPool.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class Transform;

namespace detail {
class Lifecycle;
class SceneRegistry;
}  // namespace detail

// An object of the scene tree: a name, a tag, a layer, an active flag, a transform (always the first
// component) and further components. Children hang off the transform. A node lives in a scene; in a
// scene that is not loaded (a detached template prototype, or a scene still being built) none of its
// components' hooks run until it moves into a loaded scene.
//
// Nodes are created by the engine and destroyed only through Object::Destroy/DestroyImmediate (or
// with their scene); hold a WeakRef<Node> wherever a node may go away.
class Node final : public Object, public detail::PooledAllocation {
  public:
    // A new root node, active, in the active scene.
    static Node* Create(std::string name = "New Node");
    static Node* Create(std::string name, Scene* scene);
    // A new root node in no loaded scene: hooks never run there. Used for template prototypes;
    // SceneManager::MoveNodeToScene or Transform::SetParent onto a live node brings it to life.
    static Node* CreateDetached(std::string name);

    ~Node() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    // Active itself, all ancestors active, and in a loaded scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }

    // Adds a component. On a node active in a loaded scene its Awake and OnEnable run inside this
    // call. Adding a RectTransform replaces the node's Transform (children and placement carry over).
    // Returns null when the component was destroyed by its own hooks or the node is being destroyed.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> component);

    // T may be any type a component derives from, interfaces included.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // Depth first, this node first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This node first, then up the ancestors.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // In order of addition; [0] is the transform.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Offers a named message to every component (ReceiveMessage) in order; true when one handled it.
    bool SendMessage(std::string_view method, std::string_view argument = {});

    // An active node by name, across the loaded scenes (active scene first). With a '/', a path:
    // "/a/b" from the top (a root named a), "a/b" below any active node named a.
    static Node* Find(std::string_view nameOrPath);
    static Node* FindWithTag(std::string_view tag);
    static std::vector<Node*> FindGameObjectsWithTag(std::string_view tag);
    // Keeps a root node (or a component's root node) alive across single-mode scene loads.
    static void DontDestroyOnLoad(Object* target);

    // Same as Object::Destroy/DestroyImmediate; here because callers think of them as node verbs.
    using Object::Destroy;
    using Object::DestroyImmediate;

  private:
    friend class Transform;
    friend class Component;
    friend class Scene;
    friend class detail::Lifecycle;
    friend class detail::SceneRegistry;

    using Match = bool (*)(const Component*);
    template <typename T>
    static bool Is(const Component* component) {
        return dynamic_cast<const T*>(component) != nullptr;
    }

    Node(std::string name, Scene* scene);
    void DestroyNow() override;
    Transform* ReplaceTransform(std::unique_ptr<Transform> transform);
    Component* FindInChildren(Match match, bool includeInactive) const;
    void FindAllInChildren(Match match, bool includeInactive, std::vector<Component*>& out) const;
    Component* FindInParent(Match match, bool includeInactive) const;

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
};

template <typename T, typename... Args>
T* Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    if constexpr (std::is_base_of_v<Transform, T>) {
        return static_cast<T*>(ReplaceTransform(std::make_unique<T>(std::forward<Args>(args)...)));
    } else {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        return AddComponent(std::move(component)) != nullptr ? raw : nullptr;
    }
}

template <typename T>
T* Node::GetComponent() const {
    for (const auto& component : components_) {
        if (T* match = dynamic_cast<T*>(component.get())) {
            return match;
        }
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    for (const auto& component : components_) {
        if (T* match = dynamic_cast<T*>(component.get())) {
            out.push_back(match);
        }
    }
    return out;
}

template <typename T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    return dynamic_cast<T*>(FindInChildren(&Is<T>, includeInactive));
}

template <typename T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    FindAllInChildren(&Is<T>, includeInactive, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* component : found) {
        out.push_back(dynamic_cast<T*>(component));
    }
    return out;
}

template <typename T>
T* Node::GetComponentInParent(bool includeInactive) const {
    return dynamic_cast<T*>(FindInParent(&Is<T>, includeInactive));
}

template <typename T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}

template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return node_->GetComponentInChildren<T>(includeInactive);
}

template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return node_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
