/*
 * Gives scripts the node and component classes: creating, finding, copying and destroying objects,
 * and looking up components by type name. Copying accepts a general object pointer and picks the
 * engine call from the runtime type; the placed form makes its copy through that same path and
 * then sets the world pose. Lookups made on a component are forwarded to its node, so both classes
 * share the by-name helpers. Defaults for omitted script arguments are filled in by the lambdas
 * here, before the engine is called.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/assets/NodeTemplateAsset.h"
#include "engine/math/Quaternion.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

using engine::Component;
using engine::Node;
using engine::Object;
using engine::Transform;

// Node.Instantiate(original [, parent [, worldPositionStays]]): a copy of a node, of a component's
// node (giving the copy of the component) or of a node template asset.
Object* InstantiateUnder(Object* original, Transform* parent, bool worldPositionStays) {
    // This test must come first: every cast below gives null for a null pointer, so control would
    // reach the last throw, which calls original->name().
    if (original == nullptr) {
        throw std::runtime_error("Instantiate: the original is nil or destroyed");
    }
    if (auto* node = dynamic_cast<Node*>(original)) {
        return engine::Instantiate(*node, parent, worldPositionStays);
    }
    if (auto* component = dynamic_cast<Component*>(original)) {
        return engine::Instantiate(*component, parent, worldPositionStays);
    }
    if (auto* asset = dynamic_cast<engine::NodeTemplateAsset*>(original)) {
        return asset->Instantiate(parent, worldPositionStays);
    }
    // Reached by objects that match none of the three casts. One without a name is reported as "a
    // value", so the message still reads as a sentence.
    throw std::runtime_error(engine::Concat("Instantiate: a ",
                                            original->name().empty() ? "value" : original->name(),
                                            " is not a node, a component or a node template"));
}

// Finds the transform to place, whether the copy is a node or a component. Null input, or an
// object of another kind, gives null, since dynamic_cast of a null pointer is null.
Transform* TransformOf(Object* object) {
    if (auto* node = dynamic_cast<Node*>(object)) {
        return node->transform();
    }
    if (auto* component = dynamic_cast<Component*>(object)) {
        return component->transform();
    }
    return nullptr;
}

// Node.Instantiate(original, position, rotation [, parent]): placed in world space.
Object* InstantiateAt(Object* original, glm::vec3 position, glm::quat rotation, Transform* parent) {
    // Position and rotation are overwritten in world space just below, so keeping the original's
    // world pose at this point would gain nothing for them.
    Object* copy = InstantiateUnder(original, parent, false);
    // The pose is set after the copy has its parent, so the parent's own placement does not shift
    // the requested world position. A copy with no transform is returned unplaced.
    if (Transform* t = TransformOf(copy)) {
        t->SetPositionAndRotation(position, rotation);
    }
    return copy;
}

// Dereferences the node pointer without a test, so the component must be attached to a node when a
// script calls one of the lookups below.
Node& NodeOf(Component& component) {
    return *component.node();
}

}  // namespace

// Registers Node with two forms of Instantiate. They differ in the second argument, a parent
// transform or a position; a call with the original alone fits only the first form, because the
// second requires both position and rotation.
void RegisterNode(luabind::Registry& registry) {
    luabind::Class<Node>(registry, "Node")
        .Fields()
        .Constructor([](std::optional<std::string> name) { return Node::Create(name.value_or("New Node")); })
        .StaticMethod("Find", [](std::string name) { return Node::Find(name); })
        .StaticMethod("FindWithTag", [](std::string tag) { return Node::FindWithTag(tag); })
        .StaticMethod("FindGameObjectsWithTag",
                      [](std::string tag) { return Node::FindGameObjectsWithTag(tag); })
        .StaticMethod("Instantiate",
                      [](Object* original, std::optional<Transform*> parent, std::optional<bool> stays) {
                          // An omitted parent becomes a null pointer and an omitted flag becomes
                          // false, whereas Transform's SetParent takes true when its flag is left
                          // out.
                          return InstantiateUnder(original, parent.value_or(nullptr), stays.value_or(false));
                      })
        .StaticMethod(
            "Instantiate",
            [](Object* original, glm::vec3 position, glm::quat rotation, std::optional<Transform*> parent) {
                return InstantiateAt(original, position, rotation, parent.value_or(nullptr));
            })
        .StaticMethod("Destroy",
                      [](Object* object, std::optional<double> delay) {
                          // A null object is skipped, so the call does nothing instead of raising
                          // an error. An omitted delay counts as 0.0.
                          if (object != nullptr) {
                              Object::Destroy(object, delay.value_or(0.0));
                          }
                      })
        .StaticMethod("DestroyImmediate",
                      [](Object* object) {
                          // The same rule for null as in Destroy, but there is no delay to pass.
                          if (object != nullptr) {
                              Object::DestroyImmediate(object);
                          }
                      })
        .StaticMethod("DontDestroyOnLoad", [](Object* object) { Node::DontDestroyOnLoad(object); })
        .Method("SetActive", &Node::SetActive)
        .Method("CompareTag", [](const Node& node, std::string tag) { return node.CompareTag(tag); })
        .Method("AddComponent", [](Node& node, std::string type) { return AddComponentByName(node, type); })
        .Method("GetComponent",
                [](const Node& node, std::string type) { return GetComponentByName(node, type); })
        .Method("GetComponents",
                [](const Node& node, std::string type) { return GetComponentsByName(node, type); })
        .Method("GetComponentInChildren",
                [](const Node& node, std::string type, std::optional<bool> includeInactive) {
                    return GetComponentInChildrenByName(node, type, includeInactive.value_or(false));
                })
        .Method("GetComponentInParent",
                [](const Node& node, std::string type) { return GetComponentInParentByName(node, type); })
        .Method("SendMessage", [](Node& node, std::string method, std::optional<std::string> argument) {
            // A missing argument is sent as an empty std::string, so SendMessage cannot tell it
            // from an empty one given by the script.
            return node.SendMessage(method, argument.value_or(std::string()));
        });
}

// Registers the two base classes that other bindings name in Base. The component lookups go
// through NodeOf, so GetComponent on a component searches the node it sits on, exactly as the same
// call on that node would.
void RegisterComponent(luabind::Registry& registry) {
    luabind::Class<Component>(registry, "Component")
        .Fields()
        .Method("CompareTag", [](const Component& c, std::string tag) { return c.CompareTag(tag); })
        .Method("GetComponent",
                [](Component& c, std::string type) { return GetComponentByName(NodeOf(c), type); })
        .Method("GetComponents",
                [](Component& c, std::string type) { return GetComponentsByName(NodeOf(c), type); })
        .Method("GetComponentInChildren",
                [](Component& c, std::string type, std::optional<bool> includeInactive) {
                    return GetComponentInChildrenByName(NodeOf(c), type, includeInactive.value_or(false));
                })
        .Method("GetComponentInParent",
                [](Component& c, std::string type) { return GetComponentInParentByName(NodeOf(c), type); });
    // Hands over the script name together with the address of the class's tag, not a copy of the
    // tag.
    RememberClass("Component", &luabind::TagOf<Component>());

    luabind::Class<engine::Behaviour>(registry, "Behaviour").Base<Component>().Fields();
    RememberClass("Behaviour", &luabind::TagOf<engine::Behaviour>());
}

}  // namespace luabind
