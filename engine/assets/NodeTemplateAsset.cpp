/*
 * Keeps a node tree as JSON and loads it on first use into a prototype, which Instantiate then
 * copies. Destroying the template takes the prototype with it.
 */
#include "engine/assets/NodeTemplateAsset.h"

#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"

namespace engine {

NodeTemplateAsset::NodeTemplateAsset(std::string name, std::string json, std::string sourceName)
    : Asset(AssetType::Template, std::move(name)),
      json_(std::move(json)),
      sourceName_(std::move(sourceName)) {}

NodeTemplateAsset::~NodeTemplateAsset() = default;

Node* NodeTemplateAsset::Prototype() {
    if (IsDestroyed()) {
        return nullptr;
    }
    if (Node* prototype = prototype_.Get()) {
        return prototype;
    }
    // A text that failed to load is not parsed again.
    if (failed_) {
        return nullptr;
    }
    NodeTreeLoad load = LoadNodeTree(json_, sourceName_);
    failed_ = !load;
    // The tree leaves its owning pointer here and prototype_ only refers to it, which is why
    // DestroyNow must destroy it explicitly.
    prototype_ = load.root.release();
    return prototype_.Get();
}

Node* NodeTemplateAsset::Instantiate(Transform* parent, bool worldPositionStays) {
    Node* prototype = Prototype();
    return prototype != nullptr ? engine::Instantiate(*prototype, parent, worldPositionStays) : nullptr;
}

void NodeTemplateAsset::DestroyNow() {
    // The prototype's handles empty with the template, not only when its memory is freed later.
    if (Node* prototype = prototype_.Get()) {
        Object::DestroyImmediate(prototype);
    }
    prototype_ = nullptr;
    Asset::DestroyNow();
}

}  // namespace engine
