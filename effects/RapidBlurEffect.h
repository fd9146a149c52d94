#pragma once

#include <memory>

#include "engine/render/RenderImageEffect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/Task.h"

namespace engine {
class Material;
class Shader;
}  // namespace engine

// A cheap full-screen blur on a camera: the picture is shrunk to about 512 pixels high, blurred
// twice with a two-pass (horizontal, vertical) Gaussian and stretched back. The strength can be
// animated from scripts.
class RapidBlurEffect final : public engine::Behaviour, public engine::IRenderImageEffect {
    ENGINE_COMPONENT(RapidBlurEffect)

  public:
    RapidBlurEffect();
    ~RapidBlurEffect() override;

    // Animates BlurSize from `from` to `target` over `time` seconds of game time; replaces an
    // animation still running.
    void AnimSetBlurSize(float from, float target, float time);
    // Drops the blur material at once (made again when next needed). Also the disable handler.
    void OnDisable() override;

    void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

    // --- Authored ---
    // Two passes, each blurring in one direction by "_blurSize" texels per tap. Defaults to the
    // built-in "Hidden/RapidBlur".
    engine::WeakRef<engine::Shader> gaussianBlurShader;
    // 0..2; 0 makes the effect a plain copy.
    float BlurSize = 0.5f;

    // --- Run time ---
    // The downsampling divisor: screen height / 512, set when enabled.
    float rate = 2.0f;

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    engine::Task AnimateBlurSize(float from, float target, float time);
    engine::Material* BlurMaterial();

    std::unique_ptr<engine::Material> material_;
    engine::TaskHandle animation_;
};
