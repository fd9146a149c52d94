#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Glm.h"
#include "engine/scene/Object.h"

namespace engine {

enum class ShaderPropertyType { Color, Vector, Float, Range, Texture };

// A named shader: the properties a material of it offers, with their defaults. Shaders are
// registered by name (content registers its own) and live for the whole process; the
// rendering layer attaches what a shader draws with.
class Shader final : public Object {
  public:
    struct Property {
        std::string name;
        int nameId = 0;
        ShaderPropertyType type = ShaderPropertyType::Float;
        // Float and Range use x; Color and Vector all four; Texture none.
        glm::vec4 defaultValue{0.0f};
    };

    // The registered shader of that name, or nullptr.
    static Shader* Find(std::string_view name);
    // Registers a shader, or returns the one already registered under the name (whose
    // properties are then left as they are).
    static Shader* Register(const std::string& name, const std::vector<Property>& properties = {});

    // A process-wide id for a property name; the same name always gives the same id.
    static int PropertyToID(std::string_view name);
    // The name an id was made from; empty for an id never handed out.
    static const std::string& PropertyName(int nameId);

    const std::vector<Property>& properties() const { return properties_; }
    bool HasProperty(int nameId) const { return FindProperty(nameId) != nullptr; }
    bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
    const Property* FindProperty(int nameId) const;

    explicit Shader(std::string name, std::vector<Property> properties = {});

  private:
    std::vector<Property> properties_;
};

// Shorthand for declaring a shader's properties.
Shader::Property ShaderColor(std::string_view name, glm::vec4 defaultValue = glm::vec4(1.0f));
Shader::Property ShaderFloat(std::string_view name, float defaultValue = 0.0f);
Shader::Property ShaderVector(std::string_view name, glm::vec4 defaultValue = glm::vec4(0.0f));
Shader::Property ShaderTexture(std::string_view name);

}  // namespace engine
