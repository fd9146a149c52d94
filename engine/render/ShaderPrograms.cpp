/*
 * Turns a shader pass, a set of keywords and the renderer's feature bits into a linked GLSL
 * program, and feeds that program its uniforms at draw time. A request is folded into a 64-bit
 * variant key, looked up in a cache hanging on the shader's GPU slot, and compiled on the first
 * miss from generated defines, a shared prelude and the pass source. Compiling also sorts the
 * uniforms by where their values come from, so that applying the pass is one walk over a list.
 * Failures are cached too, and draw requests then fall back to a built-in magenta shader.
 */
#include "engine/render/ShaderPrograms.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/GpuTextures.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/Device.h"

namespace engine {

namespace {

// Declared for every program; see docs/formats.md for what each holds.
constexpr const char* kPreludeUniforms = R"(uniform mat4 tv_ObjectToWorld;
uniform mat4 tv_WorldToObject;
uniform mat4 tv_MatrixV;
uniform mat4 tv_MatrixP;
uniform mat4 tv_MatrixVP;
uniform mat4 tv_MatrixMVP;
uniform vec3 tv_WorldSpaceCameraPos;
uniform vec4 tv_Time;
uniform vec4 tv_ScreenParams;
uniform vec4 tv_LightDirection;
uniform vec4 tv_LightColor;
uniform vec4 tv_AmbientColor;
uniform vec4 tv_LightmapST;
uniform sampler2D tv_Lightmap;
)";

// Goes into the vertex stage only, since it declares vertex inputs. Both branches define
// tv_SkinMatrix, so a shader can multiply by it unconditionally and gets the identity when not
// skinned. The four weighted matrices are summed without normalising, so the weights must add up
// to 1 to keep the mesh at its size.
constexpr const char* kPreludeSkinning = R"(#ifdef TV_SKINNED
uniform highp sampler2D tv_BoneTexture;
in vec4 a_BoneIndices;
in vec4 a_BoneWeights;
mat4 tv_BoneMatrix(int bone) {
    return mat4(texelFetch(tv_BoneTexture, ivec2(0, bone), 0), texelFetch(tv_BoneTexture, ivec2(1, bone), 0),
                texelFetch(tv_BoneTexture, ivec2(2, bone), 0), texelFetch(tv_BoneTexture, ivec2(3, bone), 0));
}
mat4 tv_SkinMatrix() {
    return tv_BoneMatrix(int(a_BoneIndices.x)) * a_BoneWeights.x + tv_BoneMatrix(int(a_BoneIndices.y)) * a_BoneWeights.y +
           tv_BoneMatrix(int(a_BoneIndices.z)) * a_BoneWeights.z + tv_BoneMatrix(int(a_BoneIndices.w)) * a_BoneWeights.w;
}
#else
mat4 tv_SkinMatrix() { return mat4(1.0); }
#endif
)";

// Declares just a_Position: the matrices and tv_SkinMatrix come from the prelude that Compose puts
// in front.
constexpr const char* kErrorVertex = R"(in vec3 a_Position;
void main() { gl_Position = tv_MatrixMVP * tv_SkinMatrix() * vec4(a_Position, 1.0); }
)";
constexpr const char* kErrorFragment = R"(out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// Assembles one stage's full text. The defines go ahead of the prelude because the prelude itself
// tests TV_SKINNED.
std::string Compose(bool vertex, const std::vector<std::string>& defines, const std::string& source,
                    int line) {
    // GLSL ES requires the version directive to come before everything else, so nothing may be
    // added ahead of it.
    std::string text = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    text += vertex ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
    for (const std::string& define : defines) {
        text += "#define " + define + " 1\n";
    }
    text += kPreludeUniforms;
    if (vertex) {
        text += kPreludeSkinning;
    }
    // Restarts the driver's line count so that its messages point into the shader file: with
    // `line` 42, the first line of `source` is reported as 42 however long the prelude is. It must
    // stay directly before the source. Zero means there is no file to point into.
    if (line > 0) {
        text += "#line " + std::to_string(line) + "\n";
    }
    text += source;
    return text;
}

// Owns a shader's compiled passes from inside the shader's GPU slot. The version and device
// generation record what the passes were built against; VariantsOf compares them to tell when the
// whole set is stale.
struct Variants final : GpuSlot {
    int version = -1;
    std::uint32_t generation = 0;
    // Key: pass index, then the variant bits. A null entry failed to build.
    std::map<std::pair<int, std::uint64_t>, std::unique_ptr<CompiledPass>> passes;
};

// Packs a variant into one number: feature bits in the low 32, the shader's keyword i at bit 32 +
// i. A skinned draw with keywords 0 and 2 enabled gives 1 | 1<<32 | 1<<34. Keyword bits follow the
// shader's own list, so a key means nothing for another shader.
std::uint64_t VariantKey(const Shader& shader, const Material* material, std::uint32_t features) {
    std::uint64_t key = features;
    if (material != nullptr) {
        const auto& keywords = shader.keywords();
        // There is room for 32 keywords; later ones get no bit and so never select a variant.
        // DefinesOf must keep the same limit and bit positions.
        for (std::size_t i = 0; i < keywords.size() && i < 32; ++i) {
            if (material->IsKeywordEnabled(keywords[i])) {
                key |= std::uint64_t{1} << (32 + i);
            }
        }
    }
    return key;
}

// Reverses VariantKey: it needs only the key, so two materials that enable the same keywords share
// one compiled program.
std::vector<std::string> DefinesOf(const Shader& shader, std::uint64_t key) {
    std::vector<std::string> defines;
    if ((key & kFeatureSkinned) != 0) {
        defines.emplace_back("TV_SKINNED");
    }
    if ((key & kFeatureLightmap) != 0) {
        defines.emplace_back("LIGHTMAP_ON");
    }
    const auto& keywords = shader.keywords();
    for (std::size_t i = 0; i < keywords.size() && i < 32; ++i) {
        if ((key & (std::uint64_t{1} << (32 + i))) != 0) {
            defines.push_back(keywords[i]);
        }
    }
    return defines;
}

// Built on first use and kept in a static pointer, so later calls return the same shader and its
// cached variants.
Shader& ErrorShader() {
    static Shader* shader = [] {
        Shader::Definition definition;
        definition.name = "Hidden/InternalErrorShader";
        definition.source = "builtin:error";
        Shader::Pass pass;
        pass.vertexSource = kErrorVertex;
        pass.fragmentSource = kErrorFragment;
        // Zero keeps Compose from emitting a #line directive for this built-in text.
        pass.vertexLine = 0;
        pass.fragmentLine = 0;
        definition.passes.push_back(std::move(pass));
        return Shader::Define(std::move(definition));
    }();
    return *shader;
}

// Returns the shader's cache, first replacing it if it is absent, of another type or stale.
// Replacing destroys the old passes, so a CompiledPass pointer must not be kept across a
// redefinition of the shader or a change of device generation.
Variants& VariantsOf(const Shader& shader) {
    auto* variants = dynamic_cast<Variants*>(shader.gpuSlot().get());
    if (variants == nullptr || variants->version != shader.version() ||
        variants->generation != gl::Device::generation()) {
        shader.gpuSlot() = std::make_unique<Variants>();
        variants = static_cast<Variants*>(shader.gpuSlot().get());
        variants->version = shader.version();
        variants->generation = gl::Device::generation();
    }
    return *variants;
}

// Finds a variant or compiles it on the spot, so the first request for a new keyword set pays for
// the build. `pass` must already be in range. Returns null for a variant that failed to build.
const CompiledPass* Lookup(const Shader& shader, int pass, std::uint64_t key, bool logFailure) {
    Variants& variants = VariantsOf(shader);
    // Inserts a null entry before building. If the build fails the null stays, so later requests
    // neither compile nor log again until VariantsOf drops the cache.
    auto [it, inserted] = variants.passes.try_emplace({pass, key});
    if (inserted) {
        auto compiled = std::make_unique<CompiledPass>();
        std::string error;
        if (compiled->Build(shader, pass, DefinesOf(shader, key), error)) {
            it->second = std::move(compiled);
        } else if (logFailure) {
            Log::Error(error);
        }
    }
    return it->second.get();
}

}  // namespace

// Expects a valid `passIndex` and a freshly made object, as Lookup provides: bindings are
// appended, not replaced. On failure it fills `error` and returns before any binding is made.
bool CompiledPass::Build(const Shader& shader, int passIndex, const std::vector<std::string>& defines,
                         std::string& error) {
    const Shader::Pass& pass = shader.passes()[static_cast<std::size_t>(passIndex)];
    std::string stage;
    std::string log;
    if (!program_.Build(Compose(true, defines, pass.vertexSource, pass.vertexLine),
                        Compose(false, defines, pass.fragmentSource, pass.fragmentLine), stage, log)) {
        // Reads like "Shader error in 'Name' pass 0 (PassName), <stage> stage [source]: <driver
        // log>"; the pass name and the source are left out when empty.
        error = "Shader error in '" + shader.name() + "' pass " + std::to_string(passIndex) +
                (pass.name.empty() ? std::string() : " (" + pass.name + ")") + ", " + stage + " stage" +
                (shader.source().empty() ? std::string() : " [" + shader.source() + "]") + ": " + log;
        return false;
    }
    // A plain pointer, valid because the pass is stored in this same shader's GPU slot.
    shader_ = &shader;
    state_ = pass.state;
    // Checked before the suffix and property cases, so a built-in name always takes its value from
    // the renderer and a material cannot override it.
    static const std::map<std::string, Source, std::less<>> kBuiltins = {
        {"tv_ObjectToWorld", Source::ObjectToWorld},
        {"tv_WorldToObject", Source::WorldToObject},
        {"tv_MatrixV", Source::View},
        {"tv_MatrixP", Source::Projection},
        {"tv_MatrixVP", Source::ViewProjection},
        {"tv_MatrixMVP", Source::ModelViewProjection},
        {"tv_WorldSpaceCameraPos", Source::CameraPosition},
        {"tv_Time", Source::Time},
        {"tv_ScreenParams", Source::ScreenParams},
        {"tv_LightDirection", Source::LightDirection},
        {"tv_LightColor", Source::LightColor},
        {"tv_AmbientColor", Source::AmbientColor},
        {"tv_LightmapST", Source::LightmapScaleOffset},
        {"tv_Lightmap", Source::Lightmap},
        {"tv_BoneTexture", Source::BoneTexture},
    };
    for (const gl::UniformInfo& uniform : program_.uniforms()) {
        Binding binding;
        binding.location = uniform.location;
        binding.type = uniform.type;
        binding.unit = uniform.unit;
        if (auto it = kBuiltins.find(uniform.name); it != kBuiltins.end()) {
            binding.source = it->second;
        } else if (uniform.name.ends_with("_ST") && uniform.type == gl::UniformType::Vec4) {
            binding.source = Source::TextureTransform;
            // Drops the three characters of "_ST" to get the texture's own id: "_MainTex_ST" is
            // bound to "_MainTex". A uniform with this suffix that is not a vec4 is treated as an
            // ordinary property.
            binding.nameId =
                Shader::PropertyToID(std::string_view(uniform.name).substr(0, uniform.name.size() - 3));
        } else if (uniform.name.ends_with("_TexelSize") && uniform.type == gl::UniformType::Vec4) {
            binding.source = Source::TexelSize;
            // The same for the ten characters of "_TexelSize".
            binding.nameId =
                Shader::PropertyToID(std::string_view(uniform.name).substr(0, uniform.name.size() - 10));
        } else {
            binding.nameId = Shader::PropertyToID(uniform.name);
            const Shader::Property* property = shader.FindProperty(binding.nameId);
            // A uniform need not be declared as a property; an undeclared sampler falls back to
            // white.
            binding.textureDefault = property != nullptr ? property->textureDefault : "white";
        }
        bindings_.push_back(std::move(binding));
    }
    return true;
}

// The source test matters because "_ST" and "_TexelSize" bindings carry the same nameId as their
// texture; they do not count as sampling it.
bool CompiledPass::SamplesTexture(int nameId) const {
    return std::any_of(bindings_.begin(), bindings_.end(), [nameId](const Binding& binding) {
        return binding.source == Source::Property && binding.type == gl::UniformType::Sampler2D &&
               binding.nameId == nameId;
    });
}

// With a material, the value comes from its getters. Without one, numbers and vectors take the
// shader's declared default, or zero if the uniform is undeclared.
void CompiledPass::ApplyProperty(const Binding& binding, const Material* material) const {
    const Shader::Property* property = shader_->FindProperty(binding.nameId);
    switch (binding.type) {
        case gl::UniformType::Sampler2D: {
            Object* texture = material != nullptr ? material->GetTexture(binding.nameId) : nullptr;
            // When the texture resolves to nothing on the device, the fallback chosen in Build is
            // bound, so the unit does not keep a texture from an earlier draw.
            const gl::Texture* device = GpuTextures::Resolve(texture);
            gl::Device::BindTexture(
                binding.unit, device != nullptr ? device : GpuTextures::Fallback(binding.textureDefault));
            break;
        }
        case gl::UniformType::Float: {
            const float value = material != nullptr   ? material->GetFloat(binding.nameId)
                                : property != nullptr ? property->defaultValue.x
                                                      : 0.0f;
            gl::Device::SetUniformFloats(binding.location, 1, &value);
            break;
        }
        case gl::UniformType::Int: {
            // Integers are read through the float getter and truncated towards zero: 2.9 becomes
            // 2.
            const float value = material != nullptr   ? material->GetFloat(binding.nameId)
                                : property != nullptr ? property->defaultValue.x
                                                      : 0.0f;
            gl::Device::SetUniformInt(binding.location, static_cast<int>(value));
            break;
        }
        case gl::UniformType::Vec2:
        case gl::UniformType::Vec3:
        case gl::UniformType::Vec4: {
            const glm::vec4 value = material != nullptr   ? material->GetVector(binding.nameId)
                                    : property != nullptr ? property->defaultValue
                                                          : glm::vec4(0.0f);
            // The value is held as a vec4 whatever the uniform's width; only its first two, three
            // or four floats are uploaded.
            const int components = binding.type == gl::UniformType::Vec2   ? 2
                                   : binding.type == gl::UniformType::Vec3 ? 3
                                                                           : 4;
            gl::Device::SetUniformFloats(binding.location, components, &value.x);
            break;
        }
        case gl::UniformType::Mat4: {
            // Matrices have no declared default here, so a missing material means the identity.
            const glm::mat4 value =
                material != nullptr ? material->GetMatrix(binding.nameId) : glm::mat4(1.0f);
            gl::Device::SetUniformMatrix4(binding.location, &value[0][0]);
            break;
        }
        // Uniforms of other types are left unset.
        default:
            break;
    }
}

// Sets the uniforms anew on each call and binds textures to the units recorded in Build. It does
// not touch the render state, which the caller has to take from state().
void CompiledPass::Apply(const Material* material, const DrawUniforms& draw) const {
    // Must come first: the setters below take only a location, which refers to the program in use.
    gl::Device::UseProgram(program_);
    for (const Binding& binding : bindings_) {
        switch (binding.source) {
            case Source::Property:
                ApplyProperty(binding, material);
                break;
            case Source::TextureTransform: {
                // Scale in xy and offset in zw; without a material this leaves uv coordinates
                // unchanged.
                glm::vec4 st(1.0f, 1.0f, 0.0f, 0.0f);
                if (material != nullptr) {
                    const glm::vec2 scale = material->GetTextureScale(binding.nameId);
                    const glm::vec2 offset = material->GetTextureOffset(binding.nameId);
                    st = {scale.x, scale.y, offset.x, offset.y};
                }
                gl::Device::SetUniformFloats(binding.location, 4, &st.x);
                break;
            }
            case Source::TexelSize: {
                const glm::vec4 size = GpuTextures::TexelSize(
                    material != nullptr ? material->GetTexture(binding.nameId) : nullptr);
                gl::Device::SetUniformFloats(binding.location, 4, &size.x);
                break;
            }
            case Source::ObjectToWorld:
                gl::Device::SetUniformMatrix4(binding.location, &draw.objectToWorld[0][0]);
                break;
            case Source::WorldToObject: {
                // Computed only for shaders that use it. objectToWorld has to be invertible: a
                // zero scale on an axis makes the determinant zero and the result is not finite.
                const glm::mat4 inverse = glm::inverse(draw.objectToWorld);
                gl::Device::SetUniformMatrix4(binding.location, &inverse[0][0]);
                break;
            }
            case Source::View:
                gl::Device::SetUniformMatrix4(binding.location, &draw.view[0][0]);
                break;
            case Source::Projection:
                gl::Device::SetUniformMatrix4(binding.location, &draw.projection[0][0]);
                break;
            case Source::ViewProjection: {
                const glm::mat4 vp = draw.projection * draw.view;
                gl::Device::SetUniformMatrix4(binding.location, &vp[0][0]);
                break;
            }
            case Source::ModelViewProjection: {
                // Matrices apply right to left to column vectors: object to world, then view, then
                // projection.
                const glm::mat4 mvp = draw.projection * draw.view * draw.objectToWorld;
                gl::Device::SetUniformMatrix4(binding.location, &mvp[0][0]);
                break;
            }
            case Source::CameraPosition:
                gl::Device::SetUniformFloats(binding.location, 3, &draw.cameraPosition.x);
                break;
            case Source::Time: {
                const float t = Time::timeSinceLevelLoad();
                // At 40 seconds after the level load this is (2, 40, 80, 120).
                const glm::vec4 time(t / 20.0f, t, t * 2.0f, t * 3.0f);
                gl::Device::SetUniformFloats(binding.location, 4, &time.x);
                break;
            }
            case Source::ScreenParams: {
                // A 200 by 100 target gives (200, 100, 1.005, 1.01). Both sizes must be non-zero.
                const glm::vec4 screen(draw.targetSize.x, draw.targetSize.y, 1.0f + 1.0f / draw.targetSize.x,
                                       1.0f + 1.0f / draw.targetSize.y);
                gl::Device::SetUniformFloats(binding.location, 4, &screen.x);
                break;
            }
            case Source::LightDirection: {
                // Towards the light, as lighting code wants it.
                const glm::vec4 direction(-RenderSettings::lightDirection(), 0.0f);
                gl::Device::SetUniformFloats(binding.location, 4, &direction.x);
                break;
            }
            case Source::LightColor: {
                const glm::vec4 color = RenderSettings::lightColor().ToVec4();
                gl::Device::SetUniformFloats(binding.location, 4, &color.x);
                break;
            }
            case Source::AmbientColor: {
                const glm::vec4 color = RenderSettings::ambientLight().ToVec4();
                gl::Device::SetUniformFloats(binding.location, 4, &color.x);
                break;
            }
            case Source::LightmapScaleOffset:
                gl::Device::SetUniformFloats(binding.location, 4, &draw.lightmapScaleOffset.x);
                break;
            case Source::Lightmap: {
                const gl::Texture* lightmap = GpuTextures::Resolve(draw.lightmap);
                // Without a usable lightmap a white texture is bound, so multiplying by the sample
                // changes nothing.
                gl::Device::BindTexture(binding.unit,
                                        lightmap != nullptr ? lightmap : GpuTextures::Fallback("white"));
                break;
            }
            case Source::BoneTexture:
                // Has no fallback, unlike the other textures. The prelude declares this sampler
                // only under TV_SKINNED, so whoever asks for the skinned variant must supply
                // boneTexture.
                gl::Device::BindTexture(binding.unit, draw.boneTexture);
                break;
        }
    }
}

const CompiledPass* ShaderPrograms::Error(std::uint32_t features) {
    if (!gl::Device::available()) {
        return nullptr;
    }
    // Keeps only the skinning bit, so a broken skinned mesh still follows its bones while
    // lightmapped draws share the plain variant: features 3 becomes 1. Calling Lookup directly
    // rather than Get avoids recursion if the error shader itself fails.
    return Lookup(ErrorShader(), 0, features & kFeatureSkinned, true);
}

// Falls back to the error pass for a null shader, a pass index out of range or a failed build. The
// result belongs to the shader's cache, so fetch it again for later draws instead of storing it.
const CompiledPass* ShaderPrograms::Get(const Shader* shader, int pass, const Material* material,
                                        std::uint32_t features) {
    if (!gl::Device::available()) {
        return nullptr;
    }
    if (shader == nullptr || pass < 0 || pass >= shader->passCount()) {
        if (shader != nullptr && shader->passCount() == 0) {
            // Remembers shader names for the life of the process, so a shader without passes is
            // reported once rather than on every draw. A bad index on a shader that has passes is
            // not logged.
            static std::unordered_set<std::string> told;
            if (told.insert(shader->name()).second) {
                Log::Error("Shader '" + shader->name() +
                           "' has no passes (no source defines it); drawing it as the error shader");
            }
        }
        return Error(features);
    }
    const CompiledPass* compiled = Lookup(*shader, pass, VariantKey(*shader, material, features), true);
    return compiled != nullptr ? compiled : Error(features);
}

// Really compiles the variant, with no renderer features, and leaves it in the cache for a later
// Get with the same keywords. The skinned and lightmap variants are not tried. Also false when
// there is no device.
bool ShaderPrograms::Builds(const Shader* shader, int pass, const Material* material) {
    if (!gl::Device::available() || shader == nullptr || pass < 0 || pass >= shader->passCount()) {
        return false;
    }
    return Lookup(*shader, pass, VariantKey(*shader, material, 0), true) != nullptr;
}

}  // namespace engine
