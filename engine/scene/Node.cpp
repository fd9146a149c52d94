/*
 * Builds nodes, owns their components and answers lookups over the node tree. The transform sits
 * both in components_[0] and in transform_, and code that skips index 0 relies on that. SetActive
 * and AddComponent update the node's own data first and then let detail::Lifecycle run the hooks,
 * while DestroyNow leaves everything to it. The static searches go through the registry's live
 * scenes and see active nodes only.
 */
#include "engine/scene/Node.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/scene/Transform.h"

#include <typeinfo>

namespace engine {

namespace {

// "a/b/c" gives "a" and "b/c"; without a slash the second part is empty. Both are views into the
// caller's text.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path) {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        return {path, {}};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// Pre-order over active nodes; stops when visit returns true.
template <typename Visit>
Node* FirstActive(Node* node, Visit& visit) {
    if (!node->activeInHierarchy()) {
        return nullptr;
    }
    if (visit(node)) {
        return node;
    }
    for (int i = 0; i < node->transform()->childCount(); ++i) {
        if (Node* found = FirstActive(node->transform()->GetChild(i)->node(), visit)) {
            return found;
        }
    }
    return nullptr;
}

// The registry's scene order decides which of several matches wins. A visitor that always returns
// false gets to see all active nodes.
template <typename Visit>
Node* FirstActiveAnywhere(Visit visit) {
    for (Scene* scene : detail::SceneRegistry::Get().LiveScenesInSearchOrder()) {
        for (Node* root : scene->roots()) {
            if (Node* found = FirstActive(root, visit)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Requires a non-null scene, which Create checks. The transform must be the first component and
// needs its node_ before it is linked. With no parent to consult, the scene's loaded state decides
// the active flag.
Node::Node(std::string name, Scene* scene) : Object(std::move(name)), scene_(scene) {
    auto transform = std::make_unique<Transform>();
    transform->node_ = this;
    transform->isTransform_ = true;
    transform_ = transform.get();
    components_.push_back(std::move(transform));
    transform_->LinkTo(nullptr);
    activeInHierarchy_ = scene->isLoaded();
}

Node::~Node() {
    // Last added goes first; the transform goes last.
    while (!components_.empty()) {
        std::unique_ptr<Component> doomed = std::move(components_.back());
        components_.pop_back();
    }
}

Node* Node::Create(std::string name) {
    return Create(std::move(name), detail::SceneRegistry::Get().CreationTarget());
}

// Returns a raw pointer that Lifecycle::FreeNode later deletes, or null when the scene is missing
// or being destroyed.
Node* Node::Create(std::string name, Scene* scene) {
    if (scene == nullptr || scene->IsDestroyed()) {
        Log::Error(Concat("Node '", name, "' could not be created: its scene is gone."));
        return nullptr;
    }
    return new Node(std::move(name), scene);
}

Node* Node::CreateDetached(std::string name) {
    return Create(std::move(name), detail::SceneRegistry::Get().Detached());
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    // Stored first because RefreshActivation reads it. Under an inactive parent the combined state
    // stays false, so no hooks run.
    activeSelf_ = active;
    detail::Lifecycle::RefreshActivation(this);
}

// Takes ownership even on failure, so a rejected component is freed on return. A Transform goes to
// ReplaceTransform, which may keep the current one, so the result can differ from the object
// passed in.
Component* Node::AddComponent(std::unique_ptr<Component> component) {
    if (component == nullptr) {
        return nullptr;
    }
    if (IsDestroyed()) {
        Log::Error(
            Concat("Can't add ", component->TypeName(), " to '", name(), "': the node is being destroyed."));
        return nullptr;
    }
    if (component->node_ != nullptr) {
        Log::Error(
            Concat("Can't add ", component->TypeName(), " to '", name(), "': it already belongs to a node."));
        return nullptr;
    }
    if (auto* transform = dynamic_cast<Transform*>(component.get())) {
        component.release();
        return ReplaceTransform(std::unique_ptr<Transform>(transform));
    }
    Component* raw = component.get();
    // Owner and list entry are in place before Sync, because Awake may already use the node.
    raw->node_ = this;
    components_.push_back(std::move(component));
    WeakRef<Component> ref(raw);
    detail::Lifecycle::Sync(raw);
    // Null if Awake or OnEnable destroyed the component.
    return ref.Get();
}

Transform* Node::ReplaceTransform(std::unique_ptr<Transform> transform) {
    if (IsDestroyed()) {
        return nullptr;
    }
    Transform* previous = transform_;
    // Only a plain Transform is ever replaced (by a RectTransform); anything else keeps the current one.
    const Transform& current = *previous;
    const Transform& incoming = *transform;
    if (typeid(current) != typeid(Transform) || typeid(incoming) == typeid(Transform)) {
        return previous;
    }
    transform->node_ = this;
    transform->isTransform_ = true;
    // Runs while the old transform is still alive, and transform_ is redirected before the old one
    // is freed. Raw pointers to the old transform are invalid afterwards.
    transform->TakeOver(*previous);
    transform_ = transform.get();
    std::unique_ptr<Component> doomed = std::move(components_[0]);
    components_[0] = std::move(transform);
    doomed.reset();
    return transform_;
}

void Node::DestroyNow() {
    // Deletes this node, so no member may be touched after the call.
    detail::Lifecycle::DestroyNode(this);
}

// Depth-first and starting with this node: a match deep under the first child beats one on the
// second child.
Component* Node::FindInChildren(Match match, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    for (const auto& component : components_) {
        if (match(component.get())) {
            return component.get();
        }
    }
    for (int i = 0; i < transform_->childCount(); ++i) {
        if (Component* found = transform_->GetChild(i)->node()->FindInChildren(match, includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

void Node::FindAllInChildren(Match match, bool includeInactive, std::vector<Component*>& out) const {
    if (!includeInactive && !activeInHierarchy_) {
        return;
    }
    for (const auto& component : components_) {
        if (match(component.get())) {
            out.push_back(component.get());
        }
    }
    for (int i = 0; i < transform_->childCount(); ++i) {
        transform_->GetChild(i)->node()->FindAllInChildren(match, includeInactive, out);
    }
}

Component* Node::FindInParent(Match match, bool includeInactive) const {
    for (const Transform* at = transform_; at != nullptr; at = at->parent()) {
        const Node* node = at->node();
        if (!includeInactive && !node->activeInHierarchy_) {
            // Goes on upwards instead of stopping: a node switched off by itself can still have an
            // active parent.
            continue;
        }
        for (const auto& component : node->components_) {
            if (match(component.get())) {
                return component.get();
            }
        }
    }
    return nullptr;
}

// Works on a weak snapshot because a receiver may add or destroy components. Index 0, the
// transform, gets no messages.
bool Node::SendMessage(std::string_view method, std::string_view argument) {
    std::vector<WeakRef<Component>> targets;
    for (std::size_t i = 1; i < components_.size(); ++i) {
        targets.emplace_back(components_[i].get());
    }
    bool handled = false;
    for (const auto& ref : targets) {
        Component* component = ref.Get();
        if (component == nullptr || component->IsDestroyed()) {
            continue;
        }
        try {
            // The call stands left of || so it is made even when an earlier component handled the
            // message. If it throws, handled keeps its value.
            handled = component->ReceiveMessage(method, argument) || handled;
        } catch (...) {
            detail::Lifecycle::LogHookException(ref.Get(), method);
        }
    }
    return handled;
}

// Accepts three forms: "/A/B" starts at roots named A, "A/B" tries active nodes named A at any
// depth, and "A" matches by name alone. A name containing a slash is therefore read as a path.
Node* Node::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) {
        return nullptr;
    }
    if (nameOrPath.front() == '/') {
        auto [first, rest] = SplitFirst(nameOrPath.substr(1));
        for (Scene* scene : detail::SceneRegistry::Get().LiveScenesInSearchOrder()) {
            for (Node* root : scene->roots()) {
                if (!root->activeInHierarchy() || root->name() != first) {
                    continue;
                }
                Transform* found = rest.empty() ? root->transform() : root->transform()->Find(rest);
                if (found != nullptr && found->node()->activeInHierarchy()) {
                    return found->node();
                }
            }
        }
        return nullptr;
    }
    if (nameOrPath.find('/') != std::string_view::npos) {
        auto [first, rest] = SplitFirst(nameOrPath);
        Node* result = nullptr;
        // The visited node is only the start of the path, so the target is passed out through
        // result and the returned node is ignored.
        FirstActiveAnywhere([&, first = first, rest = rest](Node* node) {
            if (node->name() != first) {
                return false;
            }
            Transform* found = node->transform()->Find(rest);
            if (found != nullptr && found->node()->activeInHierarchy()) {
                result = found->node();
                return true;
            }
            return false;
        });
        return result;
    }
    return FirstActiveAnywhere([nameOrPath](Node* node) { return node->name() == nameOrPath; });
}

Node* Node::FindWithTag(std::string_view tag) {
    return FirstActiveAnywhere([tag](Node* node) { return node->CompareTag(tag); });
}

std::vector<Node*> Node::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<Node*> out;
    FirstActiveAnywhere([&out, tag](Node* node) {
        if (node->CompareTag(tag)) {
            out.push_back(node);
        }
        return false;
    });
    return out;
}

// Null and other kinds of object fall through both casts and are ignored without a message.
void Node::DontDestroyOnLoad(Object* target) {
    Node* node = dynamic_cast<Node*>(target);
    if (node == nullptr) {
        if (auto* component = dynamic_cast<Component*>(target)) {
            node = component->node();
        }
    }
    if (node == nullptr || node->IsDestroyed()) {
        return;
    }
    if (node->transform()->parent() != nullptr) {
        Log::Warning("DontDestroyOnLoad only works for root nodes or components on root nodes.");
        return;
    }
    SceneManager::MoveNodeToScene(node, detail::SceneRegistry::Get().DontDestroy());
}

}  // namespace engine

// activeSelf, activeInHierarchy and transform are registered with a getter only; activation has to
// go through SetActive, which also runs the hooks.
TV_REFLECT(engine::Node, "Node", void) {
    type.Property("name", &Node::name, &Node::SetName)
        .Property("tag", &Node::tag, &Node::SetTag)
        .Property("layer", &Node::layer, &Node::SetLayer)
        .Property("activeSelf", &Node::activeSelf)
        .Property("activeInHierarchy", &Node::activeInHierarchy)
        .Property("transform", &Node::transform);
}
