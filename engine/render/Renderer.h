#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/WeakRef.h"

namespace engine {

class Material;

// What draws a node: a list of materials, one per sub-mesh. The assigned ("shared")
// materials belong to the asset registry and may be shared by many renderers; asking for
// `materials()` gives the renderer its own copies, made once per slot and owned by the
// renderer, so changing them affects this renderer only.
class Renderer : public Component {
  public:
    // Switching a renderer off stops it drawing; its node stays active.
    void SetEnabled(bool enabled) { SetEnabledFlag(enabled); }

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

    int materialCount() const { return static_cast<int>(slots_.size()); }

  protected:
    Renderer() = default;

  private:
    bool IsOwnCopy(const Material* material) const;
    Material* OwnCopyOf(size_t slot);

    std::vector<WeakRef<Material>> slots_;
    std::vector<std::unique_ptr<Material>> ownCopies_;
};

// Draws a static mesh.
class MeshRenderer final : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
};

// Draws a mesh deformed by a skeleton (mesh and bones come with the character work).
class SkinnedMeshRenderer final : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer)
};

}  // namespace engine
