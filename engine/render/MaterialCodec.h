#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material;

// The material asset (".mat" in a bundle folder; docs/mesh-format.md, "Material"): JSON naming
// the shader, and property values by property name. Textures are asset names, looked up when
// the material loads (so a texture of the same bundle or of a bundle loaded before is found).
class MaterialCodec {
  public:
    static constexpr int kVersion = 1;
    static constexpr std::string_view kFormatTag = "tv-material";

    // Null, with the problem in `error`, for text this version does not read exactly. A shader
    // that is not registered leaves the material without one (the renderer draws it with its
    // error shader).
    static std::unique_ptr<Material> Decode(const std::string& name, std::string_view json,
                                            std::string& error);
};

}  // namespace engine
