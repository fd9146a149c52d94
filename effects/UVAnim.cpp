/*
 * Moves one texture's offset on a chosen material by a fixed amount each frame. Start looks the
 * material up by index; with none held, or both speeds zero, Update does nothing.
 */
#include "effects/UVAnim.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

void UVAnim::Start() {
    auto* renderer = GetComponent<engine::Renderer>();
    if (renderer != nullptr && matIndex >= 0 && matIndex < renderer->materialCount()) {
        mat = renderer->materials()[static_cast<size_t>(matIndex)];
    }
}

void UVAnim::Update() {
    engine::Material* material = mat.Get();
    if (material == nullptr || (xSpeed == 0.0f && ySpeed == 0.0f)) {
        return;
    }
    offset += glm::vec2(xSpeed, ySpeed);
    material->SetTextureOffset(engine::Shader::PropertyToID(textureName), offset);
}
