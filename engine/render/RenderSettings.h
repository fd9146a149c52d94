#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"

namespace engine {

class Texture2D;

// Scene-wide lighting the built-in shaders read: one directional light, the ambient colour and
// the scene's lightmaps (indexed by a renderer's lightmapIndex). Reset with the runtime.
class RenderSettings {
  public:
    static const Color& ambientLight();
    static void SetAmbientLight(const Color& color);
    // The direction the light travels, in world space (normalised when set).
    static const glm::vec3& lightDirection();
    static void SetLightDirection(const glm::vec3& direction);
    static const Color& lightColor();
    static void SetLightColor(const Color& color);

    // Held weakly: a lightmap unloaded with its bundle reads as none.
    static std::vector<Texture2D*> lightmaps();
    static void SetLightmaps(const std::vector<Texture2D*>& lightmaps);
    static Texture2D* lightmap(int index);

    static void Reset();
};

}  // namespace engine
