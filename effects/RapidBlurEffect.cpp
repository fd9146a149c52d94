/*
 * Draws a camera's picture through a reduced, repeatedly blurred copy. OnEnable derives the
 * divisor from the screen height and switches the component off when the device or the shader
 * cannot serve. OnRenderImage then shrinks the source, runs both shader passes over temporary
 * targets and stretches the result into the destination. The material is built on demand from the
 * current shader and dropped on disable, while a task started by AnimSetBlurSize changes BlurSize
 * between frames.
 */
#include "effects/RapidBlurEffect.h"

#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/Device.h"
#include "engine/runtime/Screen.h"

#include <glm/common.hpp>

namespace {

// 1 / 512: the working image is 512 pixels high whatever the screen.
constexpr float kRatePerPixel = 0.001953125f;
constexpr int kRounds = 2;
const char* const kDefaultShader = "Hidden/RapidBlur";

engine::RenderTexture* TakeLike(int width, int height) {
    engine::RenderTexture* target = engine::RenderTexture::GetTemporary(width, height, 0);
    target->filterMode = engine::FilterMode::Bilinear;
    return target;
}

}  // namespace

RapidBlurEffect::RapidBlurEffect() = default;
RapidBlurEffect::~RapidBlurEffect() = default;

void RapidBlurEffect::Awake() {
    if (gaussianBlurShader.Get() == nullptr) {
        gaussianBlurShader = engine::Shader::Find(kDefaultShader);
    }
}

void RapidBlurEffect::OnEnable() {
    // A screen 1080 pixels high gives 1080 / 512 = 2.109, so a 1920 x 1080 source is worked on at
    // 910 x 512.
    rate = static_cast<float>(engine::Screen::height()) * kRatePerPixel;
    const engine::Shader* shader = gaussianBlurShader.Get();
    if (!engine::gl::Device::available() || shader == nullptr || !shader->isSupported()) {
        SetEnabled(false);
    }
}

void RapidBlurEffect::OnDisable() {
    material_.reset();
}

engine::Material* RapidBlurEffect::BlurMaterial() {
    engine::Shader* shader = gaussianBlurShader.Get();
    if (shader == nullptr) {
        return nullptr;
    }
    // The mismatch test makes a newly assigned shader take effect at the next image.
    if (material_ == nullptr || material_->shader() != shader) {
        material_ = std::make_unique<engine::Material>(shader, "RapidBlurEffect");
    }
    return material_.get();
}

void RapidBlurEffect::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
    engine::Material* material = BlurSize == 0.0f ? nullptr : BlurMaterial();
    // The negated comparison sends a NaN rate to the plain copy as well as zero, which would be a
    // divisor below.
    if (material == nullptr || source == nullptr || !(rate > 0.0f)) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    // The working image is a downsampled copy: on a screen under 512 pixels high, or with a source
    // larger than the screen, the rate alone would ask for a target larger than the source, up to
    // gigabytes for a big source on a tiny screen, and blur no better for it.
    const auto workingSide = [this](int side) {
        const float scaled = static_cast<float>(side) / rate;
        // The lower bound of 1 keeps a thin side from truncating to 0, as 2 / 2.109 = 0.95 would.
        return scaled >= static_cast<float>(side) ? side : glm::max(1, static_cast<int>(scaled));
    };
    const int width = workingSide(source->width());
    const int height = workingSide(source->height());
    engine::RenderTexture* a = TakeLike(width, height);
    engine::Graphics::Blit(source, a);
    for (int round = 0; round < kRounds; ++round) {
        material->SetFloat("_blurSize", BlurSize);
        engine::RenderTexture* b = TakeLike(width, height);
        engine::Graphics::Blit(a, b, material, 0);
        // Handing a back before taking its successor keeps at most two working targets held at
        // once.
        engine::RenderTexture::ReleaseTemporary(a);
        a = TakeLike(width, height);
        engine::Graphics::Blit(b, a, material, 1);
        engine::RenderTexture::ReleaseTemporary(b);
    }
    engine::Graphics::Blit(a, destination);
    engine::RenderTexture::ReleaseTemporary(a);
}

void RapidBlurEffect::AnimSetBlurSize(float from, float target, float time) {
    // Stopping the earlier task first keeps two of them from writing BlurSize in the same frames.
    StopTask(animation_);
    animation_ = StartTask(AnimateBlurSize(from, target, time), "RapidBlurEffect.AnimSetBlurSize");
}

engine::Task RapidBlurEffect::AnimateBlurSize(float from, float target, float time) {
    float elapsed = 0.0f;
    while (elapsed < time) {
        BlurSize = from + (target - from) * (elapsed / time);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // From 0 to 2 over 1 s with 0.25 s frames the loop writes 0, 0.5, 1 and 1.5, and this line
    // lands on 2. A time of zero or less skips the loop and jumps straight here.
    BlurSize = target;
}
