#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tools/tvpack/GltfModel.h"

namespace tvpack::gltf {

// The asset names the template's components refer to.
struct SceneAssets {
    // Per node: the mesh asset it draws, empty for none.
    std::vector<std::string> nodeMeshes;
    // The controller on the root's animator; empty for no animator.
    std::string controller;
};

// The node template of the model's default scene under one root node named `rootName`:
// {"format": 1, "root": ...} as docs/node-format.md reads it. Node i carries the id i + 1.
nlohmann::json BuildTemplate(const tinygltf::Model& model, const NodeTree& tree, const std::string& rootName,
                             const SceneAssets& assets);

}  // namespace tvpack::gltf
