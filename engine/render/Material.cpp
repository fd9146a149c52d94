/*
 * Keeps the property values for a shader in separate maps by kind (float, vec4, matrix, texture,
 * tiling), keyed by the integer id from Shader::PropertyToID. The overloads taking a name resolve
 * it to that id and forward, so both forms reach the same entry. Reads look in the map first;
 * floats and vectors then fall back to the shader's declared default through ShaderDefault. Main
 * colour and main texture are ordinary entries under two fixed names. At load the code also
 * registers a hook that reports a material's live textures to AssetReferences.
 */
#include "engine/render/Material.h"

#include "engine/assets/AssetReferences.h"

#include "engine/render/Shader.h"

#include <algorithm>

namespace engine {

namespace {

// The id is looked up on the first call and then kept, so it does not depend on the order in which
// static objects of different source files are initialised.
int MainColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

int MainTextureId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}

// Tiling 1, offset 0. A transform entry starts from this, so setting one half leaves the other
// neutral.
constexpr glm::vec4 kIdentityTextureTransform{1.0f, 1.0f, 0.0f, 0.0f};

}  // namespace

Material::Material(Shader* shader, std::string name)
    : Asset(AssetType::Material, std::move(name)), shader_(shader) {}

// The maps are copied, so later sets on the copy leave source alone, while both refer to the same
// shader and texture objects. A new per-material field must be added here too. The suffix piles
// up: a copy of "Rock (Instance)" is named "Rock (Instance) (Instance)".
std::unique_ptr<Material> Material::Instantiate(const Material& source) {
    auto copy = std::make_unique<Material>(source.shader(), source.name() + " (Instance)");
    copy->floats_ = source.floats_;
    copy->vectors_ = source.vectors_;
    copy->matrices_ = source.matrices_;
    copy->renderQueue_ = source.renderQueue_;
    copy->textures_ = source.textures_;
    copy->textureTransforms_ = source.textureTransforms_;
    copy->keywords_ = source.keywords_;
    return copy;
}

// Asks the shader alone. A value stored for a property the shader lacks gives false here, although
// GetFloat or GetVector would return it.
bool Material::HasProperty(int nameId) const {
    const Shader* s = shader();
    return s != nullptr && s->HasProperty(nameId);
}

bool Material::HasProperty(std::string_view name) const {
    return HasProperty(Shader::PropertyToID(name));
}

// Borrowed pointer into the shader's property, or null when there is no shader or it does not
// declare the id. Callers read through it at once and do not keep it.
const glm::vec4* Material::ShaderDefault(int nameId) const {
    const Shader* s = shader();
    const Shader::Property* property = s ? s->FindProperty(nameId) : nullptr;
    return property ? &property->defaultValue : nullptr;
}

void Material::SetFloat(int nameId, float value) {
    floats_[nameId] = value;
}
void Material::SetFloat(std::string_view name, float value) {
    SetFloat(Shader::PropertyToID(name), value);
}

// Floats and vectors live in different maps, so a value stored with SetVector is not seen here.
// Without a stored float the result is x of the shader's vec4 default: (0.5, 0, 0, 0) reads as
// 0.5.
float Material::GetFloat(int nameId) const {
    if (auto it = floats_.find(nameId); it != floats_.end()) {
        return it->second;
    }
    const glm::vec4* fallback = ShaderDefault(nameId);
    return fallback ? fallback->x : 0.0f;
}
float Material::GetFloat(std::string_view name) const {
    return GetFloat(Shader::PropertyToID(name));
}

void Material::SetVector(int nameId, const glm::vec4& value) {
    vectors_[nameId] = value;
}
void Material::SetVector(std::string_view name, const glm::vec4& value) {
    SetVector(Shader::PropertyToID(name), value);
}

glm::vec4 Material::GetVector(int nameId) const {
    if (auto it = vectors_.find(nameId); it != vectors_.end()) {
        return it->second;
    }
    const glm::vec4* fallback = ShaderDefault(nameId);
    return fallback ? *fallback : glm::vec4(0.0f);
}
glm::vec4 Material::GetVector(std::string_view name) const {
    return GetVector(Shader::PropertyToID(name));
}

void Material::SetColor(int nameId, const Color& value) {
    SetVector(nameId, value.ToVec4());
}
void Material::SetColor(std::string_view name, const Color& value) {
    SetColor(Shader::PropertyToID(name), value);
}
Color Material::GetColor(int nameId) const {
    return Color(GetVector(nameId));
}
Color Material::GetColor(std::string_view name) const {
    return GetColor(Shader::PropertyToID(name));
}

void Material::SetMatrix(int nameId, const glm::mat4& value) {
    matrices_[nameId] = value;
}
void Material::SetMatrix(std::string_view name, const glm::mat4& value) {
    SetMatrix(Shader::PropertyToID(name), value);
}
// Does not consult the shader, whose defaults are vec4 and cannot hold a matrix.
glm::mat4 Material::GetMatrix(int nameId) const {
    auto it = matrices_.find(nameId);
    return it == matrices_.end() ? glm::mat4(1.0f) : it->second;
}
glm::mat4 Material::GetMatrix(std::string_view name) const {
    return GetMatrix(Shader::PropertyToID(name));
}

// A negative stored value means unset, so 0 counts as an explicit queue. The shader's queue is
// read at call time and thus follows SetShader.
int Material::renderQueue() const {
    if (renderQueue_ >= 0) {
        return renderQueue_;
    }
    const Shader* s = shader();
    return s != nullptr ? s->renderQueue() : kRenderQueueGeometry;
}

int Material::passCount() const {
    const Shader* s = shader();
    return s != nullptr ? s->passCount() : 0;
}

// The set has no defined order; sorting gives equal keyword sets equal lists.
std::vector<std::string> Material::shaderKeywords() const {
    std::vector<std::string> out(keywords_.begin(), keywords_.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Replaces the whole set, and repeated names collapse: {"B", "A", "A"} reads back as {"A", "B"}.
void Material::SetShaderKeywords(const std::vector<std::string>& keywords) {
    keywords_ = std::unordered_set<std::string>(keywords.begin(), keywords.end());
}

void Material::SetTexture(int nameId, Object* texture) {
    textures_[nameId] = texture;
}
void Material::SetTexture(std::string_view name, Object* texture) {
    SetTexture(Shader::PropertyToID(name), texture);
}

Object* Material::GetTexture(int nameId) const {
    auto it = textures_.find(nameId);
    return it == textures_.end() ? nullptr : it->second.Get();
}
Object* Material::GetTexture(std::string_view name) const {
    return GetTexture(Shader::PropertyToID(name));
}

void Material::SetTextureScale(int nameId, const glm::vec2& scale) {
    // try_emplace leaves an existing entry as it is, so scale and offset can be set in either
    // order. Offset (0.5, 0) stores (1, 1, 0.5, 0); scale (2, 2) then makes it (2, 2, 0.5, 0).
    auto [it, inserted] = textureTransforms_.try_emplace(nameId, kIdentityTextureTransform);
    it->second.x = scale.x;
    it->second.y = scale.y;
}

void Material::SetTextureOffset(int nameId, const glm::vec2& offset) {
    auto [it, inserted] = textureTransforms_.try_emplace(nameId, kIdentityTextureTransform);
    it->second.z = offset.x;
    it->second.w = offset.y;
}

glm::vec2 Material::GetTextureScale(int nameId) const {
    auto it = textureTransforms_.find(nameId);
    return it == textureTransforms_.end() ? glm::vec2(1.0f) : glm::vec2(it->second.x, it->second.y);
}

glm::vec2 Material::GetTextureOffset(int nameId) const {
    auto it = textureTransforms_.find(nameId);
    return it == textureTransforms_.end() ? glm::vec2(0.0f) : glm::vec2(it->second.z, it->second.w);
}

Color Material::color() const {
    return GetColor(MainColorId());
}
void Material::SetMainColor(const Color& value) {
    SetColor(MainColorId(), value);
}
Object* Material::mainTexture() const {
    return GetTexture(MainTextureId());
}
void Material::SetMainTexture(Object* texture) {
    SetTexture(MainTextureId(), texture);
}

// Order follows the hash map, and a texture set under two properties appears twice.
std::vector<Object*> Material::textures() const {
    std::vector<Object*> live;
    for (const auto& [nameId, texture] : textures_) {
        if (Object* object = texture.Get()) {
            live.push_back(object);
        }
    }
    return live;
}

namespace {

// A material that is held keeps its textures (Resources::UnloadUnusedAssets).
const int kTexturesHeld =
    AssetReferences::AddExpansion([](const Object& holder, const AssetReferences::Visit& visit) {
        // The holder arrives as a plain Object; the cast picks out materials, and other types add
        // nothing.
        if (const auto* material = dynamic_cast<const Material*>(&holder)) {
            for (Object* texture : material->textures()) {
                visit(texture);
            }
        }
    });

}  // namespace

}  // namespace engine
