/*
 * Clones a live node subtree directly in memory, using the type registry to create components and
 * move field values. CopyTree refuses a source that is being destroyed; TreeCopier then builds
 * nodes and components, records each original with its copy in map_ and pairs_, and fills in the
 * fields from those records. The public functions differ in what follows: InstantiateDetached
 * hands the bare tree to the caller, Instantiate places it under a parent or in the active scene,
 * and InstantiateComponent finds the counterpart of one component in the copied node.
 */
#include "engine/serialize/Instantiate.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/NodeJson.h"

#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Copies in two passes: first every node and component (so each reference target has its copy),
// then every saved field with references remapped. The copy stays detached until complete.
class TreeCopier {
  public:
    DetachedNode Copy(const Node& original) {
        DetachedNode root(Node::CreateDetached(original.name()));
        if (!CopyNode(original, *root)) {
            return {};
        }
        CopyFields();
        return root;
    }

  private:
    struct CopyPair {
        const Object* original;
        Object* copy;
        const TypeInfo* type;
    };

    bool CopyNode(const Node& original, Node& copy) {
        copy.SetTag(original.tag());
        copy.SetLayer(original.layer());
        copy.SetActive(original.activeSelf());
        map_[&original] = &copy;
        const auto& components = original.components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            const Component& component = *components[i];
            const TypeInfo* type = registry_.Find(component.TypeName());
            if (!type || !type->CanCreate()) {
                Log::Error(Concat("Can't instantiate '", original.name(), "': component type '",
                                  component.TypeName(),
                                  type ? "' cannot be created" : "' is not registered"));
                return false;
            }
            // [0] is the transform: a plain one exists already, a RectTransform replaces it.
            Component* made = i == 0 && type == TypeOf<Transform>()
                                  ? copy.transform()
                                  : copy.AddComponent(type->Create<Component>());
            if (!made) {
                Log::Error(Concat("Can't instantiate '", original.name(), "': could not add ", type->Name()));
                return false;
            }
            // The transform at index 0 gets an entry too, so a field pointing at a child's
            // transform is redirected like any other reference.
            map_[&component] = made;
            pairs_.push_back({&component, made, type});
        }
        const Transform* transform = original.transform();
        // Children come after the component loop because that loop may swap in another transform;
        // children linked earlier would hang from the replaced one.
        for (int i = 0; i < transform->childCount(); ++i) {
            const Node& child = *transform->GetChild(i)->node();
            Node* childCopy = Node::CreateDetached(child.name());
            // Linked before it is filled, so throwing the root away frees it as well.
            childCopy->transform()->SetParent(copy.transform(), false);
            if (!CopyNode(child, *childCopy)) {
                return false;
            }
        }
        return true;
    }

    void CopyFields() {
        for (const CopyPair& pair : pairs_) {
            for (const FieldInfo* field : pair.type->Fields()) {
                if (!field->IsSerialized()) {
                    continue;
                }
                Value value = field->Get(static_cast<const void*>(pair.original));
                Remap(value);
                std::string problem;
                if (!field->Set(static_cast<void*>(pair.copy), value, &problem)) {
                    Log::Warning(Concat("Instantiate: ", pair.type->Name(), ".", field->Name(),
                                        " not copied: ", problem));
                }
            }
        }
    }

    // Rewrites references in place, descending through nested lists and structs. A reference with
    // no entry in map_ is left alone: in a list holding a copied child A and an outside node B, A
    // becomes its copy and B stays B.
    void Remap(Value& value) const {
        if (Object** object = value.As<Object*>()) {
            auto it = map_.find(*object);
            if (it != map_.end()) {
                *object = it->second;
            }
        } else if (ValueList* list = value.As<ValueList>()) {
            for (Value& item : list->items) {
                Remap(item);
            }
        } else if (ValueStruct* fields = value.As<ValueStruct>()) {
            for (Value& item : fields->fields) {
                Remap(item);
            }
        }
    }

    TypeRegistry& registry_ = TypeRegistry::Global();
    std::unordered_map<const Object*, Object*> map_;
    std::vector<CopyPair> pairs_;
};

DetachedNode CopyTree(const Node& original) {
    if (original.IsDestroyed()) {
        Log::Error(Concat("Can't instantiate '", original.name(), "': it is being destroyed"));
        return {};
    }
    return TreeCopier().Copy(original);
}

}  // namespace

Node* InstantiateDetached(const Node& original) {
    return CopyTree(original).release();
}

Node* Instantiate(const Node& original, Transform* parent, bool worldPositionStays) {
    DetachedNode root = CopyTree(original);
    if (!root) {
        return nullptr;
    }
    Transform* transform = root->transform();
    if (worldPositionStays || parent == nullptr) {
        // As a detached root its local values are its world values; SetParent then keeps them.
        const Transform& from = *original.transform();
        // An original at local x 2 under an unrotated, unscaled parent at x 10 gives the copy
        // local x 12, so without a new parent it appears where the original stands.
        transform->SetLocalPosition(from.position());
        transform->SetLocalRotation(from.rotation());
        transform->SetLocalScale(from.lossyScale());
    }
    // Ownership is given up before the tree goes live. The weak reference replaces it because a
    // raw pointer would dangle if the node were destroyed during the move.
    WeakRef<Node> copy(root.release());
    if (parent != nullptr) {
        transform->SetParent(parent, worldPositionStays);
    } else {
        SceneManager::MoveNodeToScene(copy.Get(), SceneManager::GetActiveScene());
    }
    // Its own hooks may have destroyed it on arrival.
    return copy.Get();
}

namespace serialize_detail {

Component* InstantiateComponent(const Component& component, Transform* parent, bool worldPositionStays) {
    const Node* node = component.node();
    if (node == nullptr) {
        return nullptr;
    }
    const auto& components = node->components();
    // The component is found by address, since a node may hold several of one type. CopyNode adds
    // components in the original's order, so index 2 here is index 2 in the copy.
    std::size_t index = 0;
    while (index < components.size() && components[index].get() != &component) {
        ++index;
    }
    Node* copy = Instantiate(*node, parent, worldPositionStays);
    // The copy is live by now and its hooks may have changed the list, so the index is checked
    // again.
    if (copy == nullptr || index >= copy->components().size()) {
        return nullptr;
    }
    return copy->components()[index].get();
}

}  // namespace serialize_detail
}  // namespace engine
