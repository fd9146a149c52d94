/*
 * Writes the node tree as the JSON template of the model: an added root object with the scene's
 * root nodes below it. BuildTemplate makes the root and its animator, and NodeJson recurses
 * through the nodes, asking Components what each one draws. Objects refer to each other by id,
 * which is the node index plus one, so a skin can name a bone before that node has been written.
 * The tree must have passed BuildNodeTree, which bounds the recursion.
 */
#include "tools/tvpack/GltfScene.h"

namespace tvpack::gltf {

namespace {

using Json = nlohmann::json;

// Must use the same index-to-id rule as NodeJson, or bones would point at other nodes.
Json Ref(int node) {
    return Json{{"ref", node + 1}};
}

// Expects nodeMeshes to have an entry for every node, empty where nothing is drawn. A skin index
// out of range gives the plain filter and renderer.
Json Components(const tinygltf::Model& model, int index, const SceneAssets& assets) {
    Json components = Json::array();
    const tinygltf::Node& node = model.nodes[index];
    const std::string& mesh = assets.nodeMeshes[index];
    if (mesh.empty()) {
        return components;
    }
    if (node.skin >= 0 && static_cast<std::size_t>(node.skin) < model.skins.size()) {
        const tinygltf::Skin& skin = model.skins[node.skin];
        // Kept in the skin's joint order, because the mesh's bone indices count in it.
        Json bones = Json::array();
        for (int joint : skin.joints) {
            bones.push_back(Ref(joint));
        }
        // The skin's own skeleton node if it names a valid one, else its first joint, so the joint
        // list must not be empty here.
        const int root = skin.skeleton >= 0 && static_cast<std::size_t>(skin.skeleton) < model.nodes.size()
                             ? skin.skeleton
                             : skin.joints.front();
        components.push_back({{"type", "SkinnedMeshRenderer"},
                              {"fields", {{"sharedMesh", mesh}, {"bones", bones}, {"rootBone", Ref(root)}}}});
        return components;
    }
    components.push_back({{"type", "MeshFilter"}, {"fields", {{"sharedMesh", mesh}}}});
    components.push_back({{"type", "MeshRenderer"}});
    return components;
}

Json NodeJson(const tinygltf::Model& model, const NodeTree& tree, int index, const SceneAssets& assets) {
    glm::vec3 position, scale;
    glm::quat rotation;
    // Mirrored as a whole matrix before it is split, so position, rotation and scale all come out
    // in the engine's space.
    Decompose(MirrorMatrix(LocalMatrix(model.nodes[index])), position, rotation, scale);
    Json node = {{"id", index + 1},
                 {"name", tree.names[index]},
                 {"transform",
                  {{"localPosition", {position.x, position.y, position.z}},
                   {"localRotation", {rotation.x, rotation.y, rotation.z, rotation.w}},
                   {"localScale", {scale.x, scale.y, scale.z}}}}};
    Json components = Components(model, index, assets);
    if (!components.empty()) {
        node["components"] = std::move(components);
    }
    if (!model.nodes[index].children.empty()) {
        Json children = Json::array();
        for (int child : model.nodes[index].children) {
            children.push_back(NodeJson(model, tree, child, assets));
        }
        node["children"] = std::move(children);
    }
    return node;
}

}  // namespace

nlohmann::json BuildTemplate(const tinygltf::Model& model, const NodeTree& tree, const std::string& rootName,
                             const SceneAssets& assets) {
    // The nodes use the ids 1 to their count, so the added root takes the next one: 6 for five
    // nodes.
    Json root = {{"id", static_cast<int>(model.nodes.size()) + 1}, {"name", rootName}};
    if (!assets.controller.empty()) {
        root["components"] = Json::array(
            {{{"type", "Animator"}, {"fields", {{"runtimeAnimatorController", assets.controller}}}}});
    }
    Json children = Json::array();
    for (int node : tree.roots) {
        children.push_back(NodeJson(model, tree, node, assets));
    }
    root["children"] = std::move(children);
    return Json{{"format", 1}, {"root", std::move(root)}};
}

}  // namespace tvpack::gltf
