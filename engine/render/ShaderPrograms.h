#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Glm.h"
#include "engine/render/gl/Program.h"
#include "engine/render/gl/RenderState.h"

namespace engine {

class Material;
class Object;
class Shader;
namespace gl {
class Texture;
}

// What the renderer knows for one draw, beyond the material: the matrices, the bones of a
// skinned mesh and the lightmap. Everything here reaches the built-in uniforms of the prelude
// (see docs/formats.md, "Shaders").
struct DrawUniforms {
    glm::mat4 objectToWorld{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec2 targetSize{1.0f};
    // Bone matrices (bone local-to-world * bind pose) in a float texture, when skinned: texel
    // (column, bone) holds column `column` of bone `bone`'s matrix.
    const gl::Texture* boneTexture = nullptr;
    Object* lightmap = nullptr;
    glm::vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
};

// Variant bits the renderer adds to a material's keywords.
enum ProgramFeature : std::uint32_t {
    kFeatureSkinned = 1u << 0,   // defines TV_SKINNED: bones from tv_BoneTexture
    kFeatureLightmap = 1u << 1,  // defines LIGHTMAP_ON: tv_Lightmap sampled with the second uv set
};

// One pass of a shader compiled for one set of keywords, with its uniforms sorted by where their
// values come from.
class CompiledPass {
  public:
    bool Build(const Shader& shader, int passIndex, const std::vector<std::string>& defines,
               std::string& error);

    // Uses the program and sets every uniform: the material's properties (with the shader's
    // defaults for unset ones, "_ST" and "_TexelSize" companions, fallback textures) and the
    // built-ins from `draw`. Material may be null (defaults only).
    void Apply(const Material* material, const DrawUniforms& draw) const;

    // Whether the program reads the texture property (a sampler of that name is in use).
    bool SamplesTexture(int nameId) const;

    const gl::Program& program() const { return program_; }
    const gl::RenderState& state() const { return state_; }

  private:
    enum class Source : std::uint8_t {
        Property,
        TextureTransform,  // <name>_ST
        TexelSize,         // <name>_TexelSize
        ObjectToWorld,
        WorldToObject,
        View,
        Projection,
        ViewProjection,
        ModelViewProjection,
        CameraPosition,
        Time,
        ScreenParams,
        LightDirection,
        LightColor,
        AmbientColor,
        LightmapScaleOffset,
        Lightmap,
        BoneTexture,
    };
    struct Binding {
        int location = -1;
        gl::UniformType type = gl::UniformType::Other;
        int unit = -1;
        int nameId = -1;
        Source source = Source::Property;
        std::string textureDefault;  // fallback texture for an unset texture property
    };

    void ApplyProperty(const Binding& binding, const Material* material) const;

    const Shader* shader_ = nullptr;
    gl::Program program_;
    gl::RenderState state_;
    std::vector<Binding> bindings_;
};

// Builds and keeps the compiled passes of shaders, one per (pass, keyword set), in the shader's
// GPU slot. A pass that fails to compile is logged once — shader name, pass, stage and the
// driver's message with the file's line numbers — and draws with the error shader (magenta).
class ShaderPrograms {
  public:
    // Never null while the device is available; the error pass when the shader or pass is bad.
    static const CompiledPass* Get(const Shader* shader, int pass, const Material* material,
                                   std::uint32_t features);
    // The magenta pass everything broken draws with.
    static const CompiledPass* Error(std::uint32_t features = 0);
    // Whether Get would give the shader's own program (false: it fails to build).
    static bool Builds(const Shader* shader, int pass, const Material* material = nullptr);
};

}  // namespace engine
