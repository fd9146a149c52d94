#pragma once

#include <cstddef>

namespace engine {

class Node;
class Component;
class Transform;

// A deep copy of `original` and its subtree: nodes with name, tag, layer and active flag,
// transforms, and every component with all its saved fields. References between objects inside
// the copied subtree point to their copies; references to anything outside stay as they are.
//
// The copy is built detached and lands, only once complete, under `parent` (or as a root of the
// active scene), where its hooks run in the engine's order if it is active there. With
// worldPositionStays the copy keeps the original's world placement; otherwise its local values.
// Null, with an error logged and nothing built, when a component's type is not registered.
Node* Instantiate(const Node& original, Transform* parent = nullptr, bool worldPositionStays = false);

// The same for a copy that stays detached (a prototype made from a live node, say).
Node* InstantiateDetached(const Node& original);

// Copies the component's node and returns the copy of the component.
template <typename T>
T* Instantiate(const T& component, Transform* parent = nullptr, bool worldPositionStays = false);

namespace serialize_detail {
Component* InstantiateComponent(const Component& component, Transform* parent, bool worldPositionStays);
}

template <typename T>
T* Instantiate(const T& component, Transform* parent, bool worldPositionStays) {
    return static_cast<T*>(serialize_detail::InstantiateComponent(component, parent, worldPositionStays));
}

}  // namespace engine
