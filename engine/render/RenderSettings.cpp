/*
 * Keeps the scene's lighting in one shared Settings object that the static accessors read and
 * write through Current(). The colour and direction getters return references into it, so a kept
 * reference sees later changes, Reset included.
 */
#include "engine/render/RenderSettings.h"

#include "engine/assets/Texture2D.h"
#include "engine/scene/WeakRef.h"

namespace engine {

namespace {

struct Settings {
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    glm::vec3 direction = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    Color light{1.0f, 0.96f, 0.9f, 1.0f};
    std::vector<WeakRef<Texture2D>> lightmaps;
};

Settings& Current() {
    static Settings settings;
    return settings;
}

}  // namespace

const Color& RenderSettings::ambientLight() {
    return Current().ambient;
}
void RenderSettings::SetAmbientLight(const Color& color) {
    Current().ambient = color;
}
const glm::vec3& RenderSettings::lightDirection() {
    return Current().direction;
}
void RenderSettings::SetLightDirection(const glm::vec3& direction) {
    const float length = glm::length(direction);
    // A vector too short to give a direction is ignored and the previous one stays; (0, -2, 0) is
    // stored as (0, -1, 0).
    if (length > 0.00001f) {
        Current().direction = direction / length;
    }
}
const Color& RenderSettings::lightColor() {
    return Current().light;
}
void RenderSettings::SetLightColor(const Color& color) {
    Current().light = color;
}

std::vector<Texture2D*> RenderSettings::lightmaps() {
    std::vector<Texture2D*> out;
    for (const auto& lightmap : Current().lightmaps) {
        // A destroyed lightmap leaves a null in its place, so the indices of those after it still
        // match.
        out.push_back(lightmap.Get());
    }
    return out;
}

void RenderSettings::SetLightmaps(const std::vector<Texture2D*>& lightmaps) {
    auto& stored = Current().lightmaps;
    stored.clear();
    for (Texture2D* lightmap : lightmaps) {
        stored.emplace_back(lightmap);
    }
}

Texture2D* RenderSettings::lightmap(int index) {
    const auto& stored = Current().lightmaps;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && static_cast<std::size_t>(index) < stored.size()
               ? stored[static_cast<std::size_t>(index)].Get()
               : nullptr;
}

void RenderSettings::Reset() {
    // Assigning a fresh object restores the defaults above and empties the lightmap list.
    Current() = Settings();
}

}  // namespace engine
