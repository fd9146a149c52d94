#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;
class Scene;

// The version of the node JSON format written by SaveNodeTree and read by the loaders
// (docs/node-format.md). Readers refuse any other number.
inline constexpr int kNodeFormatVersion = 1;

// Destroys a detached tree at once; its hooks never ran, so none run now.
struct DetachedNodeDeleter {
    void operator()(Node* node) const;
};
using DetachedNode = std::unique_ptr<Node, DetachedNodeDeleter>;

// A node template read from JSON: a detached prototype root (in no loaded scene, so none of its
// hooks run) to instantiate from, or null and the error that was logged.
struct NodeTreeLoad {
    DetachedNode root;
    std::string error;
    explicit operator bool() const { return root != nullptr; }
};

// The roots of a scene read from JSON, detached until moved into a scene.
struct SceneTreeLoad {
    std::string name;
    std::vector<DetachedNode> roots;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads a template {"format": 1, "root": {...}}. Every problem (bad JSON, an unknown component
// type, a wrong field type, a reference to an id the file does not define) is logged at error level
// as "<source>: field '<path>': <problem>" (or "<source>: <problem>" for the whole document) and
// nothing is built: the tree is made detached and thrown away on the first error.
NodeTreeLoad LoadNodeTree(std::string_view jsonText, std::string_view sourceName);

// Reads a scene {"format": 1, "scene": "<name>", "roots": [...]}; ids are shared by all roots.
SceneTreeLoad LoadSceneTree(std::string_view jsonText, std::string_view sourceName);

// For a SceneProvider: reads the scene and, only when all of it loaded, moves its roots into
// `scene`. False (error logged) leaves `scene` as it was.
bool BuildSceneFromJson(std::string_view jsonText, std::string_view sourceName, Scene& scene);

// The JSON text of a node tree / of a scene's roots, pretty-printed. References to objects outside
// what is saved are written as null, with a warning. Empty, with an error logged, when a
// component's type is not registered (it could not be read back).
std::string SaveNodeTree(const Node& root);
std::string SaveSceneTree(std::string_view sceneName, const std::vector<Node*>& roots);
std::string SaveScene(const Scene& scene);

}  // namespace engine
