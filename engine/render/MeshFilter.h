#pragma once

#include "engine/assets/AssetHandle.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

// Hands its node's MeshRenderer the mesh to draw.
class MeshFilter final : public Component {
    ENGINE_COMPONENT(MeshFilter)

  public:
    Mesh* sharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_.Set(mesh); }
    // The mesh's name as templates store it; looked up on first use.
    const AssetRef& sharedMeshRef() const { return mesh_.ref(); }
    void SetSharedMeshRef(const AssetRef& ref) { mesh_.SetRef(ref); }

  private:
    AssetHandle<Mesh> mesh_{AssetType::Mesh};
};

}  // namespace engine
