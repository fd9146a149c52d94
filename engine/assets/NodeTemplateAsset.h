#pragma once

#include "engine/assets/Asset.h"
#include "engine/scene/WeakRef.h"
#include "engine/serialize/NodeJson.h"

#include <string>

namespace engine {

class Node;
class Transform;

// A node template (what scripts instantiate): its JSON text as stored, and the detached prototype
// tree built from it by the node loader the first time it is needed. The asset owns the prototype;
// instances are copies that belong to their scene.
class NodeTemplateAsset : public Asset {
  public:
    NodeTemplateAsset(std::string name, std::string json, std::string sourceName);
    ~NodeTemplateAsset() override;

    const std::string& json() const { return json_; }
    // Where it came from, for error messages ("ui/panel:assets/ui/panel.prefab").
    const std::string& sourceName() const { return sourceName_; }

    // The prototype root (detached: in no loaded scene, its hooks never run), or null when the JSON
    // does not load (the loader logged why; later calls do not try again).
    Node* Prototype();
    // A copy of the prototype under `parent` (or as a root of the active scene); null when the
    // template does not load.
    Node* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false);

  protected:
    void DestroyNow() override;

  private:
    std::string json_;
    std::string sourceName_;
    // Held weakly: the engine tears detached trees down itself (Runtime::Reset), and a template
    // that outlives that builds its prototype again rather than touch a freed node.
    WeakRef<Node> prototype_;
    bool failed_ = false;
};

}  // namespace engine
