#pragma once

#include <memory>

#include "engine/render/RenderImageEffect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Material;
class Shader;
}  // namespace engine

// A full-screen motion blur on a camera, one pass of CurShader shaped by the fields below; it
// draws only while startBlur is set (the follow camera sets it while it moves), else the picture
// passes through unchanged.
class MotionBlurEffects final : public engine::Behaviour, public engine::IRenderImageEffect {
    ENGINE_COMPONENT(MotionBlurEffects)

  public:
    MotionBlurEffects();
    ~MotionBlurEffects() override;

    void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

    // --- Authored ---
    // Reads "_IterationNumber", "_Value", "_Value2", "_Value3" and "_ScreenResolution". Defaults to
    // the built-in "Hidden/MotionBlur".
    engine::WeakRef<engine::Shader> CurShader;
    // Samples per pixel, 5..50.
    float IterationNumber = 15.0f;
    // The blur's length, -0.5..0.5 ("_Value").
    float Intensity = 0.125f;
    // The blur's centre in the picture, -2..2 each ("_Value2", "_Value3").
    float OffsetX = 0.5f;
    float OffsetY = 0.5f;
    // Cleared before the first frame.
    bool startBlur = false;

  protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

  private:
    std::unique_ptr<engine::Material> material_;
};
