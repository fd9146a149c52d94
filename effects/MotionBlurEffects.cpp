/*
 * Draws a camera's picture through a blur material, or copies it across unchanged while the blur
 * is off. Awake picks a default shader and Start resets the flag. The material is made on the
 * first blurred frame and dropped on disable, so the next blurred frame builds a new one.
 */
#include "effects/MotionBlurEffects.h"

#include <glm/vec4.hpp>

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/Device.h"

MotionBlurEffects::MotionBlurEffects() = default;
MotionBlurEffects::~MotionBlurEffects() = default;

void MotionBlurEffects::Awake() {
    if (CurShader.Get() == nullptr) {
        CurShader = engine::Shader::Find("Hidden/MotionBlur");
    }
}

void MotionBlurEffects::Start() {
    startBlur = false;
    if (!engine::gl::Device::available()) {
        SetEnabled(false);
    }
}

void MotionBlurEffects::OnDisable() {
    material_.reset();
}

void MotionBlurEffects::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
    engine::Shader* shader = CurShader.Get();
    // The picture still has to reach destination when there is nothing to blur with, hence the
    // plain copy.
    if (!startBlur || shader == nullptr || source == nullptr) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    // Swapping CurShader at run time lands here and replaces the material.
    if (material_ == nullptr || material_->shader() != shader) {
        material_ = std::make_unique<engine::Material>(shader, "MotionBlurEffects");
    }
    material_->SetFloat("_IterationNumber", IterationNumber);
    material_->SetFloat("_Value", Intensity);
    material_->SetFloat("_Value2", OffsetX);
    material_->SetFloat("_Value3", OffsetY);
    material_->SetVector("_ScreenResolution", glm::vec4(static_cast<float>(source->width()),
                                                        static_cast<float>(source->height()), 0.0f, 0.0f));
    engine::Graphics::Blit(source, destination, material_.get());
}
