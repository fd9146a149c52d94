// RapidBlurEffect on a 1080 x 1920 camera image, as on a phone held upright: shrunk to its
// 288 x 512 working image, blurred with four passes through pooled targets and stretched back,
// on headless EGL with glFinish. Beside it, on the same context and the same images: one
// Graphics.Blit copy of the full image, the floor of any full-screen pass. compare_blur.sh prints
// both, the ratio and the draw calls of a blur.
#include <benchmark/benchmark.h>

#include "bench/engine/HeadlessDevice.h"
#include "effects/RapidBlurEffect.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderStage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/Device.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

struct Images {
    engine::RenderTexture* source = nullptr;
    engine::RenderTexture* destination = nullptr;
};

// A picture with edges (a checker of 60-pixel squares once stretched), so the blur has something to do.
Images Setup() {
    engine::Runtime::Reset();
    engine::Screen::SetResolution(kWidth, kHeight);
    engine::RenderStage::Install();
    constexpr int kChecker = 72;
    engine::Texture2D* checker = engine::Texture2D::Create(kChecker, kChecker * 16 / 9, "checker");
    for (int y = 0; y < checker->height(); ++y) {
        for (int x = 0; x < checker->width(); ++x) {
            const bool light = ((x / 4) + (y / 4)) % 2 == 0;
            checker->SetPixel32(
                x, y, light ? engine::Color32(230, 200, 120, 255) : engine::Color32(30, 50, 90, 255));
        }
    }
    checker->filterMode = engine::FilterMode::Point;
    checker->Apply();
    Images images;
    images.source = engine::RenderTexture::Create(kWidth, kHeight, 0, "camera image");
    images.destination = engine::RenderTexture::Create(kWidth, kHeight, 0, "blurred");
    engine::Graphics::Blit(checker, images.source);
    engine::gl::Device::Finish();
    return images;
}

void Teardown() {
    engine::RenderStage::Uninstall();
    engine::Runtime::Reset();
}

void BM_RapidBlur(benchmark::State& state) {
    if (!bench::EnsureHeadlessDevice()) {
        state.SkipWithError("no EGL");
        return;
    }
    const Images images = Setup();
    engine::Node* node = engine::Node::Create("Camera");
    node->AddComponent<engine::Camera>();
    auto* blur = node->AddComponent<RapidBlurEffect>();
    blur->BlurSize = 1.0f;
    // One blur outside the loop: the material and the pooled targets exist from then on, as in
    // every frame after the first.
    blur->OnRenderImage(images.source, images.destination);
    engine::gl::Device::Finish();
    engine::gl::Device::ResetStats();
    for (auto _ : state) {
        blur->OnRenderImage(images.source, images.destination);
        engine::gl::Device::Finish();
    }
    state.counters["rate"] = blur->rate;
    state.counters["draw_calls"] =
        static_cast<double>(engine::gl::Device::stats().drawCalls) / static_cast<double>(state.iterations());
    Teardown();
}
BENCHMARK(BM_RapidBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlitCopy(benchmark::State& state) {
    if (!bench::EnsureHeadlessDevice()) {
        state.SkipWithError("no EGL");
        return;
    }
    const Images images = Setup();
    engine::Graphics::Blit(images.source, images.destination);
    engine::gl::Device::Finish();
    for (auto _ : state) {
        engine::Graphics::Blit(images.source, images.destination);
        engine::gl::Device::Finish();
    }
    Teardown();
}
BENCHMARK(BM_BlitCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
