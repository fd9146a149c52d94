#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GpuSlot.h"
#include "engine/math/Glm.h"
#include "engine/render/gl/RenderState.h"
#include "engine/scene/Object.h"

namespace engine {

enum class ShaderPropertyType { Color, Vector, Float, Range, Texture, Matrix };

// Render queues: opaque geometry draws front to back up to kRenderQueueOpaqueLast, everything
// after it back to front.
inline constexpr int kRenderQueueBackground = 1000;
inline constexpr int kRenderQueueGeometry = 2000;
inline constexpr int kRenderQueueAlphaTest = 2450;
inline constexpr int kRenderQueueOpaqueLast = 2500;
inline constexpr int kRenderQueueTransparent = 3000;
inline constexpr int kRenderQueueOverlay = 4000;

// A named shader: the properties a material of it offers, with their defaults, and the passes
// that draw it. Shaders are registered by name and live for the whole process. Most come from
// `.shader` files (built in, or in a bundle: see docs/formats.md); code may also register one
// with properties only, which draws as the error shader until a source defines it.
class Shader final : public Object {
  public:
    struct Property {
        std::string name;
        int nameId = 0;
        ShaderPropertyType type = ShaderPropertyType::Float;
        // Float and Range use x; Color and Vector all four; Texture and Matrix none.
        glm::vec4 defaultValue{0.0f};
        // Texture: what an unset texture samples: "white", "black", "gray" or "bump".
        std::string textureDefault = "white";
        // Range: its limits.
        glm::vec2 range{0.0f, 1.0f};
    };

    struct Pass {
        std::string name;
        gl::RenderState state;
        std::string vertexSource;
        std::string fragmentSource;
        // The line of the file each source starts on, so the driver's line numbers match the file.
        int vertexLine = 1;
        int fragmentLine = 1;
    };

    // Everything a `.shader` file defines.
    struct Definition {
        std::string name;
        std::vector<Property> properties;
        std::vector<Pass> passes;
        int renderQueue = kRenderQueueGeometry;
        // Keywords the sources test with #ifdef; a material's enabled keywords among these are
        // defined when its program is built.
        std::vector<std::string> keywords;
        // Where it came from, for messages ("builtin:unlit-texture.shader", a bundle asset path).
        std::string source;
    };

    // The registered shader of that name (the built-in shaders included), or nullptr.
    static Shader* Find(std::string_view name);
    // Registers a shader, or returns the one already registered under the name (whose
    // properties are then left as they are).
    static Shader* Register(const std::string& name, const std::vector<Property>& properties = {});
    // Registers a shader from its definition, or redefines the one of that name in place, so
    // materials already pointing at it draw with the new passes.
    static Shader* Define(Definition definition);
    // Every registered shader's name, sorted.
    static std::vector<std::string> RegisteredNames();

    // A process-wide id for a property name; the same name always gives the same id.
    static int PropertyToID(std::string_view name);
    // The name an id was made from; empty for an id never handed out.
    static const std::string& PropertyName(int nameId);

    const std::vector<Property>& properties() const { return properties_; }
    bool HasProperty(int nameId) const { return FindProperty(nameId) != nullptr; }
    bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
    const Property* FindProperty(int nameId) const;

    const std::vector<Pass>& passes() const { return passes_; }
    int passCount() const { return static_cast<int>(passes_.size()); }
    // -1 when there is no pass of that name.
    int FindPass(std::string_view name) const;
    int renderQueue() const { return renderQueue_; }
    const std::vector<std::string>& keywords() const { return keywords_; }
    const std::string& source() const { return source_; }
    // Moves on whenever the definition changes (programs built from an older one are stale).
    int version() const { return version_; }
    bool isSupported() const { return !passes_.empty(); }

    // The renderer's compiled programs.
    std::unique_ptr<GpuSlot>& gpuSlot() const { return gpu_; }

    explicit Shader(std::string name, std::vector<Property> properties = {});

  private:
    void Assign(Definition definition);

    std::vector<Property> properties_;
    std::vector<Pass> passes_;
    int renderQueue_ = kRenderQueueGeometry;
    std::vector<std::string> keywords_;
    std::string source_;
    int version_ = 0;
    mutable std::unique_ptr<GpuSlot> gpu_;
};

// Shorthand for declaring a shader's properties.
Shader::Property ShaderColor(std::string_view name, glm::vec4 defaultValue = glm::vec4(1.0f));
Shader::Property ShaderFloat(std::string_view name, float defaultValue = 0.0f);
Shader::Property ShaderVector(std::string_view name, glm::vec4 defaultValue = glm::vec4(0.0f));
Shader::Property ShaderTexture(std::string_view name, std::string_view defaultTexture = "white");
Shader::Property ShaderMatrix(std::string_view name);

namespace detail {
// Defines the built-in shaders once per process (Find does it on its first miss).
void EnsureBuiltinShaders();
}  // namespace detail

}  // namespace engine
