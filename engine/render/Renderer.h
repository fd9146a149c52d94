#pragma once

#include <memory>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/math/Glm.h"
#include "engine/reflect/AssetRef.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"

namespace engine {

class Material;

// What draws a node: a list of materials, one per sub-mesh. The assigned ("shared")
// materials belong to the asset registry and may be shared by many renderers; asking for
// `materials()` gives the renderer its own copies, made once per slot and owned by the
// renderer, so changing them affects this renderer only.
class Renderer : public Component {
  public:
    // Out of line: the copies it owns are of a type this header only declares.
    ~Renderer() override;

    // Switching a renderer off stops it drawing; its node stays active.
    void SetEnabled(bool enabled) { SetEnabledFlag(enabled); }

    // Which of RenderSettings' lightmaps the renderer samples with its mesh's second uv set, and
    // the scale (xy) and offset (zw) into it; -1 for none.
    int lightmapIndex() const { return lightmapIndex_; }
    void SetLightmapIndex(int index) { lightmapIndex_ = index; }
    const glm::vec4& lightmapScaleOffset() const { return lightmapScaleOffset_; }
    void SetLightmapScaleOffset(const glm::vec4& value) { lightmapScaleOffset_ = value; }

    // Every renderer that is active and enabled, in the order they were enabled.
    static std::vector<Renderer*> enabledRenderers();

    std::vector<Material*> sharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    // The first slot; null when there is none.
    Material* sharedMaterial() const;
    // Replaces the first slot (adds it when the list is empty).
    void SetSharedMaterial(Material* material);

    // The renderer's own copies: every slot that does not already hold one is replaced by a
    // copy of its material, so the shared material stays untouched. Empty slots stay empty.
    std::vector<Material*> materials();
    // Stores the list as given; copies the renderer made stay its own.
    void SetMaterials(const std::vector<Material*>& materials) { SetSharedMaterials(materials); }
    // The first slot's own copy.
    Material* material();
    void SetMaterial(Material* material) { SetSharedMaterial(material); }

    int materialCount() const {
        ResolvePending();
        return static_cast<int>(slots_.size());
    }

    // The material names templates store, one per slot (empty for an empty slot); the
    // materials are looked up on first use.
    std::vector<AssetRef> sharedMaterialRefs() const;
    void SetSharedMaterialRefs(const std::vector<AssetRef>& refs);

  protected:
    Renderer() = default;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool IsOwnCopy(const Material* material) const;
    Material* OwnCopyOf(size_t slot);
    void ResolvePending() const;

    mutable std::vector<WeakRef<Material>> slots_;
    mutable std::vector<AssetRef> pendingRefs_;
    mutable bool pending_ = false;
    std::vector<std::unique_ptr<Material>> ownCopies_;
    int lightmapIndex_ = -1;
    glm::vec4 lightmapScaleOffset_{1.0f, 1.0f, 0.0f, 0.0f};
};

// Draws a static mesh.
class MeshRenderer final : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
};

// Draws a mesh deformed by a skeleton: vertex weights name bones by their index in `bones`,
// whose bind poses the mesh carries. The bones are nodes of the scene (usually of the same
// template), held weakly; a destroyed bone reads as null.
class SkinnedMeshRenderer final : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer)

  public:
    Mesh* sharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_.Set(mesh); }
    const AssetRef& sharedMeshRef() const { return mesh_.ref(); }
    void SetSharedMeshRef(const AssetRef& ref) { mesh_.SetRef(ref); }

    std::vector<Transform*> bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    // The transform the bounds and the skinning space follow; the renderer's own when unset.
    Transform* rootBone() const { return rootBone_.Get(); }
    void SetRootBone(Transform* bone) { rootBone_ = bone; }

  private:
    AssetHandle<Mesh> mesh_{AssetType::Mesh};
    std::vector<WeakRef<Transform>> bones_;
    WeakRef<Transform> rootBone_;
};

}  // namespace engine
