#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/SlotList.h"

#include <string>
#include <vector>

namespace engine {

class Node;

namespace detail {
class SceneRegistry;
class Lifecycle;
// A root keeps its place among the scene's roots in its transform.
struct RootSlot {
    static int& Of(Node* node);
};
}  // namespace detail

// A set of root nodes loaded together. Scenes are made and unloaded by the SceneManager. Two hidden
// scenes exist besides the listed ones: the one holding nodes marked DontDestroyOnLoad (loaded, so
// its nodes live) and the one holding detached nodes (never loaded, so their hooks never run).
class Scene final : public Object {
  public:
    enum class Kind { Regular, DontDestroyOnLoad, Detached };

    ~Scene() override;

    // The path it was loaded by ("Game/Scenes/main"); name() is its last segment ("main").
    const std::string& path() const { return path_; }
    bool isLoaded() const { return loaded_; }
    Kind kind() const { return kind_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    const std::vector<Node*>& roots() const { return roots_.view(); }
    std::vector<Node*> GetRootGameObjects() const { return roots_.view(); }

    Node* CreateNode(std::string name);

  private:
    friend class Node;
    friend class Transform;
    friend class detail::SceneRegistry;
    friend class detail::Lifecycle;

    Scene(std::string path, Kind kind);
    void DestroyNow() override;

    std::string path_;
    Kind kind_;
    bool loaded_ = false;
    detail::SlotList<Node, detail::RootSlot> roots_;
};

}  // namespace engine
