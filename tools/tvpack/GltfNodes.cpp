/*
 * Checks the node hierarchy of a glTF model and gives its nodes the names and paths the rest of
 * the import uses, and converts between node transforms and matrices. BuildNodeTree works in a
 * fixed order: child indices and parents, then depth and cycles, then the scene's roots, then
 * names and paths. The last step recurses through FillPaths and is only sure to end because of the
 * checks before it. LocalMatrix and Decompose keep no state and do not depend on the tree.
 */
#include <cmath>
#include <map>
#include <set>

#include "tools/tvpack/GltfModel.h"

namespace tvpack::gltf {

namespace {

// The most ancestors a node may have: 128 pass, 129 fail.
constexpr std::size_t kMaxDepth = 128;

// An unnamed node is called after its index, so node 3 becomes "node3".
std::string NodeName(const tinygltf::Node& node, std::size_t index) {
    std::string name = node.name.empty() ? "node" + std::to_string(index) : node.name;
    // A "/" would read as a path step when clips and templates find the node.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return name;
}

// Siblings must differ by name, or a path would find only the first of them.
void MakeUnique(const std::vector<int>& siblings, std::vector<std::string>& names) {
    std::set<std::string> taken;
    for (int node : siblings) {
        std::string name = names[node];
        // The insert is also the test: it fails while the name is taken. Three siblings "Arm"
        // become "Arm", "Arm (2)" and "Arm (3)". The first in order keeps its name, and a
        // generated name can itself push a later sibling that already had it to another.
        for (int n = 2; !taken.insert(name).second; ++n) {
            name = names[node] + " (" + std::to_string(n) + ")";
        }
        names[node] = name;
    }
}

// Expects the node's own name to be final. The children are made unique before the recursion,
// because their names go into the path of everything below them.
void FillPaths(const tinygltf::Model& model, int node, const std::string& above, NodeTree& tree) {
    tree.paths[node] = above.empty() ? tree.names[node] : above + "/" + tree.names[node];
    MakeUnique(model.nodes[node].children, tree.names);
    for (int child : model.nodes[node].children) {
        FillPaths(model, child, tree.paths[node], tree);
    }
}

}  // namespace

// Expects a fresh tree, as roots are appended without clearing. Nodes that the chosen scene does
// not reach keep an empty path.
bool BuildNodeTree(const tinygltf::Model& model, NodeTree& tree, std::string& error) {
    const std::size_t count = model.nodes.size();
    tree.parents.assign(count, -1);
    tree.names.resize(count);
    tree.paths.assign(count, std::string());
    for (std::size_t i = 0; i < count; ++i) {
        tree.names[i] = NodeName(model.nodes[i], i);
        for (int child : model.nodes[i].children) {
            if (child < 0 || static_cast<std::size_t>(child) >= count) {
                error = "node " + std::to_string(i) + " names child " + std::to_string(child) + " of " +
                        std::to_string(count) + " nodes";
                return false;
            }
            // Also catches a child listed twice by the same node. The second test is for a node
            // that lists itself, which has no parent recorded yet at that point.
            if (tree.parents[child] != -1 || static_cast<std::size_t>(child) == i) {
                error = "node " + std::to_string(child) + " has more than one parent";
                return false;
            }
            tree.parents[child] = static_cast<int>(i);
        }
    }
    // With one parent each, a cycle is a chain longer than the node count. The depth is bounded
    // too: the template and the node loader walk the tree recursively.
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t steps = 0;
        // Two nodes that are each other's child give a third step with a count of two, which ends
        // the walk. In larger models a cycle may meet the depth limit first.
        for (int at = tree.parents[i]; at != -1; at = tree.parents[at]) {
            if (++steps > count) {
                error = "node " + std::to_string(i) + " is its own ancestor";
                return false;
            }
            if (steps > kMaxDepth) {
                error = "node " + std::to_string(i) + " lies deeper than " + std::to_string(kMaxDepth) +
                        " levels";
                return false;
            }
        }
    }
    if (!model.scenes.empty()) {
        // Without a default scene the first one is used. A file with no scenes at all takes every
        // node without a parent as a root.
        const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (static_cast<std::size_t>(scene) >= model.scenes.size()) {
            error = "the default scene " + std::to_string(scene) + " does not exist";
            return false;
        }
        for (int node : model.scenes[scene].nodes) {
            if (node < 0 || static_cast<std::size_t>(node) >= count || tree.parents[node] != -1) {
                error = "scene " + std::to_string(scene) + " names node " + std::to_string(node) +
                        ", which is not a root node";
                return false;
            }
            tree.roots.push_back(node);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            if (tree.parents[i] == -1) {
                tree.roots.push_back(static_cast<int>(i));
            }
        }
    }
    // The roots are siblings as well, and their names must be settled before FillPaths builds on
    // them.
    MakeUnique(tree.roots, tree.names);
    for (int root : tree.roots) {
        FillPaths(model, root, std::string(), tree);
    }
    return true;
}

// A full matrix wins over translation, rotation and scale. Parts that are absent keep their
// identity values.
glm::mat4 LocalMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) {
            // glTF stores matrices by column, as glm does: element 12 lands in m[3][0], the x
            // translation.
            m[i / 4][i % 4] = static_cast<float>(node.matrix[i]);
        }
        return m;
    }
    glm::vec3 t(0.0f), s(1.0f);
    glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
    if (node.translation.size() == 3) {
        t = glm::vec3(node.translation[0], node.translation[1], node.translation[2]);
    }
    if (node.rotation.size() == 4) {
        // The glm constructor takes w first, while glTF stores x, y, z, w.
        r = glm::normalize(
            glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    }
    if (node.scale.size() == 3) {
        s = glm::vec3(node.scale[0], node.scale[1], node.scale[2]);
    }
    glm::mat4 m = glm::mat4_cast(r);
    // Scaling the columns of the rotation gives translation * rotation * scale without multiplying
    // matrices.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

void Decompose(const glm::mat4& m, glm::vec3& position, glm::quat& rotation, glm::vec3& scale) {
    position = glm::vec3(m[3]);
    glm::vec3 axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
    scale = glm::vec3(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
    // Lengths lose the sign, so a negative determinant is put on x. Scales 1, -2, 3 without
    // rotation come back as -1, 2, 3 with a half turn about z, which is the same matrix.
    if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0.0f) {
        scale.x = -scale.x;
    }
    for (int i = 0; i < 3; ++i) {
        // A column of zero length stays zero instead of being divided by zero. If the quaternion
        // is not finite after that, the identity replaces it.
        if (scale[i] != 0.0f) {
            axes[i] /= scale[i];
        }
    }
    rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
    if (!std::isfinite(rotation.w)) {
        rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
}

}  // namespace tvpack::gltf
