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
    if (!tried_) {
        tried_ = true;
        NodeTreeLoad load = LoadNodeTree(json_, sourceName_);
        prototype_ = std::move(load.root);
    }
    return prototype_.get();
}

Node* NodeTemplateAsset::Instantiate(Transform* parent, bool worldPositionStays) {
    Node* prototype = Prototype();
    return prototype != nullptr ? engine::Instantiate(*prototype, parent, worldPositionStays) : nullptr;
}

void NodeTemplateAsset::DestroyNow() {
    // The prototype's handles empty with the template, not only when its memory is freed later.
    prototype_.reset();
    Asset::DestroyNow();
}

}  // namespace engine
