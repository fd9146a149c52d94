#include "effects/PrefabLightmapData.h"

#include "engine/assets/Texture2D.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace {

bool InstalledAt(const std::vector<engine::Texture2D*>& scene, const std::vector<engine::Texture2D*>& own,
                 int at) {
    if (at < 0 || static_cast<size_t>(at) + own.size() > scene.size()) {
        return false;
    }
    for (size_t i = 0; i < own.size(); ++i) {
        if (scene[static_cast<size_t>(at) + i] != own[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void PrefabLightmapData::Start() {
    if (autoSet) {
        SetLightmapping();
    }
}

void PrefabLightmapData::OnDestroy() {
    if (autoSet) {
        ClearLightmapping();
    }
}

void PrefabLightmapData::SetLightmapping() {
    if (m_RendererInfo.empty()) {
        return;
    }
    std::vector<engine::Texture2D*> scene = engine::RenderSettings::lightmaps();
    const std::vector<engine::Texture2D*> own = m_Lightmaps.Resolved();
    if (!InstalledAt(scene, own, installedAt_)) {
        installedAt_ = static_cast<int>(scene.size());
        scene.insert(scene.end(), own.begin(), own.end());
        engine::RenderSettings::SetLightmaps(scene);
    }
    ApplyRendererInfo(m_RendererInfo, installedAt_);
}

void PrefabLightmapData::ClearLightmapping() {
    engine::RenderSettings::SetLightmaps({});
    installedAt_ = -1;
}

void PrefabLightmapData::ApplyRendererInfo(const std::vector<RendererInfo>& infos, int lightmapOffsetIndex) {
    for (const RendererInfo& info : infos) {
        if (engine::Renderer* renderer = info.renderer.Get()) {
            renderer->SetLightmapIndex(lightmapOffsetIndex + info.lightmapIndex);
            renderer->SetLightmapScaleOffset(info.lightmapOffsetScale);
        }
    }
}
