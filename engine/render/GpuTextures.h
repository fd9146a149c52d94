#pragma once

#include <string_view>

#include "engine/math/Glm.h"

namespace engine {

class Object;
class Texture2D;
namespace gl {
class Texture;
}

// Finds what the device samples for a texture object: a Texture2D's upload (made or refreshed
// when its version moved or its size changed) or a RenderTexture's colour, with the object's
// filter and wrap modes applied.
class GpuTextures {
  public:
    // Null for null, a texture of another kind, or no device.
    static const gl::Texture* Resolve(Object* texture);
    static const gl::Texture* Upload(const Texture2D& texture);
    // The 1x1 texture an unset texture property samples: "white", "black", "gray" or "bump".
    static const gl::Texture* Fallback(std::string_view name);
    // (1 / width, 1 / height, width, height); zeros for null.
    static glm::vec4 TexelSize(Object* texture);
    // Forgets the fallbacks (the device went away).
    static void Reset();
};

}  // namespace engine
