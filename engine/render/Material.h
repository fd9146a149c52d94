#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/render/Shader.h"
#include "engine/scene/WeakRef.h"

namespace engine {

// A shader plus the values of its properties. Values are kept by property id; reading a
// property that was never set gives the shader's default, or zero when the shader does not
// declare it. Setting a property the shader lacks is kept (a later shader may have it), as
// materials of the content do when their shader changes. Textures are any texture object
// (a Texture2D, later render targets), held weakly.
class Material final : public Asset {
  public:
    explicit Material(Shader* shader, std::string name = {});
    // A copy of source's shader, values and keywords, named "<source> (Instance)": what a
    // renderer's own material copy starts as.
    static std::unique_ptr<Material> Instantiate(const Material& source);

    Shader* shader() const { return shader_.Get(); }
    void SetShader(Shader* shader) { shader_ = shader; }

    // Whether the material's shader declares the property.
    bool HasProperty(int nameId) const;
    bool HasProperty(std::string_view name) const;

    void SetFloat(int nameId, float value);
    void SetFloat(std::string_view name, float value);
    float GetFloat(int nameId) const;
    float GetFloat(std::string_view name) const;
    void SetInt(int nameId, int value) { SetFloat(nameId, static_cast<float>(value)); }
    int GetInt(int nameId) const { return static_cast<int>(GetFloat(nameId)); }

    // Colours and vectors share their storage, as four floats.
    void SetColor(int nameId, const Color& value);
    void SetColor(std::string_view name, const Color& value);
    Color GetColor(int nameId) const;
    Color GetColor(std::string_view name) const;
    void SetVector(int nameId, const glm::vec4& value);
    void SetVector(std::string_view name, const glm::vec4& value);
    glm::vec4 GetVector(int nameId) const;
    glm::vec4 GetVector(std::string_view name) const;

    // Unset matrices read as identity.
    void SetMatrix(int nameId, const glm::mat4& value);
    void SetMatrix(std::string_view name, const glm::mat4& value);
    glm::mat4 GetMatrix(int nameId) const;
    glm::mat4 GetMatrix(std::string_view name) const;

    // Textures are held weakly: a texture unloaded with its bundle reads as none.
    void SetTexture(int nameId, Object* texture);
    void SetTexture(std::string_view name, Object* texture);
    Object* GetTexture(int nameId) const;
    Object* GetTexture(std::string_view name) const;
    // Every texture set on the material and still alive.
    std::vector<Object*> textures() const;
    // Tiling and offset of a texture property (defaults (1, 1) and (0, 0)).
    void SetTextureScale(int nameId, const glm::vec2& scale);
    void SetTextureOffset(int nameId, const glm::vec2& offset);
    glm::vec2 GetTextureScale(int nameId) const;
    glm::vec2 GetTextureOffset(int nameId) const;

    // The conventional main colour "_Color" and main texture "_MainTex".
    Color color() const;
    void SetMainColor(const Color& value);
    Object* mainTexture() const;
    void SetMainTexture(Object* texture);

    // The shader's queue unless set (-1 goes back to the shader's).
    int renderQueue() const;
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    // The pass count of the shader (0 without one).
    int passCount() const;

    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.contains(keyword); }
    // Sorted.
    std::vector<std::string> shaderKeywords() const;
    void SetShaderKeywords(const std::vector<std::string>& keywords);

  private:
    const glm::vec4* ShaderDefault(int nameId) const;

    WeakRef<Shader> shader_;
    std::unordered_map<int, float> floats_;
    std::unordered_map<int, glm::vec4> vectors_;
    std::unordered_map<int, glm::mat4> matrices_;
    std::unordered_map<int, WeakRef<Object>> textures_;
    std::unordered_map<int, glm::vec4> textureTransforms_;  // scale xy, offset zw
    std::unordered_set<std::string> keywords_;
    int renderQueue_ = -1;
};

}  // namespace engine
