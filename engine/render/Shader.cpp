/*
 * Keeps two process-wide tables: property names with their integer ids, and shaders by name.
 * Shaders enter the registry through Register, with properties only, or through Define, which
 * fills or refills an entry by way of Assign. An entry keeps its address when redefined, so
 * pointers handed out earlier stay good. Find brings in the built-in shaders when a name is
 * missing or has no passes yet.
 */
#include "engine/render/Shader.h"

#include <map>
#include <unordered_map>

namespace engine {

namespace {

// The two members mirror each other and nothing is removed, so names.size() is the next free id.
struct PropertyIds {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;  // index = id
};

PropertyIds& Ids() {
    static PropertyIds ids;
    return ids;
}

// Shaders live as long as the process. The registry is never freed, so no shader outlives
// the weak-reference table it is registered in during static destruction.
std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Registry() {
    static auto* registry = new std::map<std::string, std::unique_ptr<Shader>, std::less<>>();
    return *registry;
}

}  // namespace

Shader::Shader(std::string name, std::vector<Property> properties)
    : Object(std::move(name)), properties_(std::move(properties)) {
    // Property ids are resolved here, whatever the caller put in nameId.
    for (auto& property : properties_) {
        property.nameId = PropertyToID(property.name);
    }
}

Shader* Shader::Find(std::string_view name) {
    auto& registry = Registry();
    auto it = registry.find(name);
    // A shader registered with properties only also counts as a miss, since a built-in definition
    // may fill it in. The lookup is repeated because the old iterator may be the end. The result
    // can still be a shader without passes.
    if (it == registry.end() || !it->second->isSupported()) {
        detail::EnsureBuiltinShaders();
        it = registry.find(name);
    }
    return it == registry.end() ? nullptr : it->second.get();
}

Shader* Shader::Define(Definition definition) {
    auto& slot = Registry()[definition.name];
    if (!slot) {
        // The name is copied, as the definition is still needed whole for Assign.
        slot = std::make_unique<Shader>(definition.name);
    }
    slot->Assign(std::move(definition));
    return slot.get();
}

std::vector<std::string> Shader::RegisteredNames() {
    detail::EnsureBuiltinShaders();
    std::vector<std::string> names;
    for (const auto& [name, shader] : Registry()) {
        names.push_back(name);
    }
    return names;
}

// Raises the version and drops the compiled programs, so nothing built from the old passes is
// reused. The definition's name is not read here.
void Shader::Assign(Definition definition) {
    properties_ = std::move(definition.properties);
    for (auto& property : properties_) {
        property.nameId = PropertyToID(property.name);
    }
    passes_ = std::move(definition.passes);
    renderQueue_ = definition.renderQueue;
    keywords_ = std::move(definition.keywords);
    source_ = std::move(definition.source);
    ++version_;
    gpu_.reset();
}

// The first match wins if several passes share a name.
int Shader::FindPass(std::string_view name) const {
    for (size_t i = 0; i < passes_.size(); ++i) {
        if (passes_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Shader* Shader::Register(const std::string& name, const std::vector<Property>& properties) {
    auto& slot = Registry()[name];
    if (!slot) {
        // A shader made here has no passes, so isSupported stays false until Define fills it.
        slot = std::make_unique<Shader>(name, properties);
    }
    return slot.get();
}

// Ids count up from 0 in order of first request. Merely asking about an unknown name, as
// HasProperty by name does, also gives it an id.
int Shader::PropertyToID(std::string_view name) {
    auto& ids = Ids();
    auto it = ids.byName.find(std::string(name));
    if (it != ids.byName.end()) {
        return it->second;
    }
    const int id = static_cast<int>(ids.names.size());
    ids.names.emplace_back(name);
    ids.byName.emplace(std::string(name), id);
    return id;
}

// The reference points into a growing vector, so copy the string before a new name may be added.
const std::string& Shader::PropertyName(int nameId) {
    static const std::string kNone;
    const auto& names = Ids().names;
    return nameId >= 0 && static_cast<size_t>(nameId) < names.size() ? names[static_cast<size_t>(nameId)]
                                                                     : kNone;
}

const Shader::Property* Shader::FindProperty(int nameId) const {
    for (const auto& property : properties_) {
        if (property.nameId == nameId) {
            return &property;
        }
    }
    return nullptr;
}

// The 0 in this and the following helpers is a placeholder id; the Shader constructor or Assign
// replaces it.
Shader::Property ShaderColor(std::string_view name, glm::vec4 defaultValue) {
    return {std::string(name), 0, ShaderPropertyType::Color, defaultValue};
}

Shader::Property ShaderFloat(std::string_view name, float defaultValue) {
    return {std::string(name), 0, ShaderPropertyType::Float, glm::vec4(defaultValue, 0.0f, 0.0f, 0.0f)};
}

Shader::Property ShaderVector(std::string_view name, glm::vec4 defaultValue) {
    return {std::string(name), 0, ShaderPropertyType::Vector, defaultValue};
}

Shader::Property ShaderTexture(std::string_view name, std::string_view defaultTexture) {
    Shader::Property property{std::string(name), 0, ShaderPropertyType::Texture, glm::vec4(0.0f)};
    property.textureDefault = std::string(defaultTexture);
    return property;
}

Shader::Property ShaderMatrix(std::string_view name) {
    return {std::string(name), 0, ShaderPropertyType::Matrix, glm::vec4(0.0f)};
}

}  // namespace engine
