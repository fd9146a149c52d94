#pragma once

#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class Material;

// Projects its material onto the renderers its frustum reaches (decals, blob shadows): after a
// camera's renderers, each renderer inside the projector's frustum and not on an ignored layer is
// drawn again with the projector's material, whose matrix property "_Projector" then takes the
// renderer's object space to the projector's texture space (x, y in 0..1 across its view, z 0..1
// from near to far; sample with textureProj) and "_ProjectorClip" the same for depth only. The
// projector looks along its node's +z, as a camera does.
class Projector final : public Behaviour {
    ENGINE_COMPONENT(Projector)
  public:
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float value) { near_ = value; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float value) { far_ = value; }
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float aspectRatio() const { return aspectRatio_; }
    void SetAspectRatio(float value) { aspectRatio_ = value; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool value) { orthographic_ = value; }
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float value) { orthographicSize_ = value; }
    // Layers whose renderers it leaves alone: bit n for layer n.
    int ignoreLayers() const { return ignoreLayers_; }
    void SetIgnoreLayers(int mask) { ignoreLayers_ = mask; }
    // Held weakly; a template names it, and the name is looked up on first use.
    Material* material() const;
    void SetMaterial(Material* material);
    const AssetRef& materialRef() const { return material_.ref(); }
    void SetMaterialRef(const AssetRef& ref) { material_.SetRef(ref); }

    // World space to the projector's clip space (x, y, z in -1..1 inside its frustum).
    glm::mat4 worldToProjectorClip() const;

    // Every enabled projector, in the order they were enabled.
    static std::vector<Projector*> enabledProjectors();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    float near_ = 0.1f;
    float far_ = 100.0f;
    float fieldOfView_ = 60.0f;
    float aspectRatio_ = 1.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 10.0f;
    int ignoreLayers_ = 0;
    AssetHandle<Material> material_{AssetType::Material};
};

}  // namespace engine
