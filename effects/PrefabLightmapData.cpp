/*
 * Appends a template's lightmaps to the scene-wide list and shifts each renderer's index by the
 * place where they landed. That place is kept in installedAt_ and checked against the live list on
 * every install, because the list is shared and can be replaced by others. With autoSet the
 * component installs in Start and empties the list in OnDestroy.
 */
#include "effects/PrefabLightmapData.h"

#include <cstdint>
#include <limits>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace {

// True when own sits in scene as one unbroken run from at. The length test comes first to keep the
// loop in bounds: with 3 scene entries, 2 own and at = 2, the run would need 4 entries, so the
// answer is false. An at of -1, meaning not installed, is false too.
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

// The bake's records come from outside; one naming a lightmap the template does not carry would
// have its renderer sample another template's lightmap, so it is left unlit and reported.
std::vector<PrefabLightmapData::RendererInfo> CheckedRecords(const PrefabLightmapData& data) {
    std::vector<PrefabLightmapData::RendererInfo> records = data.m_RendererInfo;
    const int count = data.m_Lightmaps.size();
    const std::string where = "PrefabLightmapData on '" + data.node()->name() + "': ";
    for (int i = 0; i < count; ++i) {
        if (data.m_Lightmaps.Get(i) == nullptr) {
            engine::Log::Warning(engine::Concat(where, "m_Lightmaps[", i, "] '",
                                                data.m_Lightmaps.names()[i].name,
                                                "' is not loaded; its renderers are unlit"));
        }
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        const int index = records[r].lightmapIndex;
        // -1 is a legal index meaning no lightmap, so it passes without a warning.
        if (index != -1 && (index < 0 || index >= count)) {
            engine::Log::Warning(engine::Concat(where, "m_RendererInfo[", r, "].lightmapIndex ", index,
                                                " is not one of its ", count,
                                                " lightmaps; that renderer is unlit"));
            // Only the copy is changed; the authored m_RendererInfo keeps its index, so a later
            // install checks and reports it again.
            records[r].lightmapIndex = -1;
        }
    }
    return records;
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
        // The old length is the index of the first added texture, so it must be read before the
        // insert. With 3 textures already there, a record's index 1 becomes 3 + 1 = 4.
        installedAt_ = static_cast<int>(scene.size());
        scene.insert(scene.end(), own.begin(), own.end());
        engine::RenderSettings::SetLightmaps(scene);
    }
    for (const RendererInfo& info : CheckedRecords(*this)) {
        if (engine::Renderer* renderer = info.renderer.Get()) {
            // -1 must not be shifted: 3 + -1 would give 2, a lightmap belonging to someone else.
            renderer->SetLightmapIndex(info.lightmapIndex == -1 ? -1 : installedAt_ + info.lightmapIndex);
            renderer->SetLightmapScaleOffset(info.lightmapOffsetScale);
        }
    }
}

void PrefabLightmapData::ClearLightmapping() {
    engine::RenderSettings::SetLightmaps({});
    // Only this component's place is reset. Others keep a stale installedAt_, which InstalledAt
    // compares with the live list at their next SetLightmapping.
    installedAt_ = -1;
}

void PrefabLightmapData::ApplyRendererInfo(const std::vector<RendererInfo>& infos, int lightmapOffsetIndex) {
    for (const RendererInfo& info : infos) {
        if (engine::Renderer* renderer = info.renderer.Get()) {
            // Added wide: a script's offset and a record's index may add up past an int.
            const std::int64_t index = std::int64_t{lightmapOffsetIndex} + info.lightmapIndex;
            // A sum below -1 or past the int range becomes -1: offset 2147483647 with index 1
            // gives 2147483648, which does not fit.
            const bool fits = index >= -1 && index <= std::numeric_limits<int>::max();
            renderer->SetLightmapIndex(fits ? static_cast<int>(index) : -1);
            renderer->SetLightmapScaleOffset(info.lightmapOffsetScale);
        }
    }
}
