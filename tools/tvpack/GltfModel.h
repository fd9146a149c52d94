#pragma once

// What the parts of the glTF import share: the model's nodes as the engine will name them, and
// the change from glTF's right-handed space to the engine's left-handed one.

#include <tiny_gltf.h>

#include <string>
#include <vector>

#include "engine/math/Glm.h"

namespace engine {
class AnimationClip;
class Mesh;
class Skeleton;
}  // namespace engine

namespace tvpack::gltf {

// glTF: right-handed, +y up, an asset's front faces +z and its right is -x. The engine: left-
// handed, +y up, +z forward, +x right. Mirroring x maps one onto the other; it turns the
// winding of every triangle around, which the mesh import undoes.
inline glm::vec3 Mirror(glm::vec3 v) {
    return {-v.x, v.y, v.z};
}
// A rotation seen in the mirror: the axis mirrors, the angle turns the other way.
inline glm::quat MirrorRotation(glm::quat q) {
    return glm::quat(q.w, q.x, -q.y, -q.z);
}
inline glm::mat4 MirrorMatrix(const glm::mat4& m) {
    const glm::mat4 flip = glm::mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                                     glm::vec4(0, 0, 0, 1));
    return flip * m * flip;
}

// The node hierarchy checked once: every index in range, one parent per node, no cycles.
struct NodeTree {
    std::vector<int> parents;        // -1 for a root
    std::vector<std::string> names;  // unique among siblings, no "/"
    std::vector<std::string> paths;  // "/"-joined names from the scene root node down
    std::vector<int> roots;          // the scene's root nodes, in order
};

bool BuildNodeTree(const tinygltf::Model& model, NodeTree& tree, std::string& error);

// A node's local matrix in glTF space, from its matrix or its translation, rotation, scale.
glm::mat4 LocalMatrix(const tinygltf::Node& node);

// Position, rotation and scale of an affine matrix (a mirrored scale shows as a negative x).
void Decompose(const glm::mat4& m, glm::vec3& position, glm::quat& rotation, glm::vec3& scale);

// One glTF mesh as one engine mesh: each primitive a sub-mesh, strips and fans as lists, every
// attribute in the engine's space. With `bindposes` (the skin it is drawn with) joints and
// weights become bone weights; without, they are left out.
bool ConvertMesh(const tinygltf::Model& model, int meshIndex, const std::vector<glm::mat4>* bindposes,
                 engine::Mesh& out, std::string& error);

// A skin's joints, in its order (the order bone indices count in), with their rest poses
// relative to the nearest joint above them and their bind poses.
bool ConvertSkin(const tinygltf::Model& model, int skinIndex, const NodeTree& tree, engine::Skeleton& out,
                 std::string& error);

// An animation's translation, rotation and scale channels as curves on the nodes' paths.
// Morph-target weights are not imported; `skipped` counts them.
bool ConvertAnimation(const tinygltf::Model& model, int animationIndex, const NodeTree& tree,
                      engine::AnimationClip& out, int& skipped, std::string& error);

}  // namespace tvpack::gltf
