#pragma once

#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/Texture2D.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/UiAssetList.h"

namespace engine {
class Renderer;
}  // namespace engine

// Baked lighting for a node template instantiated at run time: the bake's lightmap textures and,
// per renderer of the template, which of them it samples and where. Installing adds the textures
// to the scene's lightmaps after those already there, so lighting installed by other templates
// keeps pointing at its own textures. Templates carry the records and the textures' asset names,
// so an instance made from a packed template restores its lighting.
class PrefabLightmapData final : public engine::Behaviour {
    ENGINE_COMPONENT(PrefabLightmapData)

  public:
    struct RendererInfo {
        engine::WeakRef<engine::Renderer> renderer;
        // Into m_Lightmaps.
        int lightmapIndex = 0;
        // Scale (xy) and offset (zw) of the renderer's part of that lightmap.
        glm::vec4 lightmapOffsetScale{1.0f, 1.0f, 0.0f, 0.0f};
    };

    // Installs m_Lightmaps as scene lightmaps (once: a second call reuses them while they are
    // still in place) and points the renderers at them. Nothing happens without renderer records.
    void SetLightmapping();
    // Empties the scene's lightmap list (every template's, not only this one's).
    void ClearLightmapping();
    static void ApplyRendererInfo(const std::vector<RendererInfo>& infos, int lightmapOffsetIndex);

    // --- Authored (the bake) ---
    std::vector<RendererInfo> m_RendererInfo;
    // Looked up by name on first use, like an image's sprite.
    engine::UiAssetList<engine::Texture2D> m_Lightmaps;
    // Install on start, clear when destroyed.
    bool autoSet = false;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    // Where this component's lightmaps start in the scene's list; -1 while not installed.
    int installedAt_ = -1;
};
