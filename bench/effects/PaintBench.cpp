// A 1,000-point stroke on the paint canvas: LerpPaintPoint at a spacing of 1 pixel over 1,000
// pixels of the default 576 x 1024 canvas, with a round brush of 300 (the default) and of 30
// pixels, on headless EGL with glFinish. Beside it, on the same context: one Graphics.Blit copy of
// the canvas (the floor of any full-canvas pass), and the same stroke with a brush that reads the
// canvas instead of blending onto it, which costs a copy of the canvas per stamp.
// compare_paint.sh prints stamps per second, ms per stroke and the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/engine/HeadlessDevice.h"
#include "effects/Paint.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderStage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderParser.h"
#include "engine/render/gl/Device.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/ui/RawImage.h"

namespace {

constexpr int kStamps = 1000;
// 1,000.2 pixels long: 1,000 stamps at a spacing of 1.
const glm::vec2 kFrom(50.0f, 50.0f);
const glm::vec2 kTo(530.0f, 927.5f);

// The brush as a shader without blending would draw it: the canvas read, the brush mixed in.
const char* const kReadingBrush = R"({"name": "Bench/ReadingBrush",
  "properties": [{"name": "_MainTex", "type": "texture", "default": "white"},
                 {"name": "_BrushTex", "type": "texture", "default": "white"},
                 {"name": "_Color", "type": "color", "default": [0, 0, 0, 1]},
                 {"name": "_Size", "type": "float", "default": 300},
                 {"name": "_UV", "type": "vector", "default": [-1, -1, 0, 0]}],
  "passes": [{"vertex": "vertex", "fragment": "fragment", "zTest": "Always", "zWrite": false, "cull": "Off"}]}
--- vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
uniform float _Size;
uniform vec4 _UV;
out vec2 v_uv;
out vec2 v_brushUv;
void main() {
    v_uv = a_TexCoord0;
    v_brushUv = (a_TexCoord0 - _UV.xy) * tv_ScreenParams.xy / max(_Size, 1.0) + 0.5;
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
uniform sampler2D _MainTex;
uniform sampler2D _BrushTex;
uniform vec4 _Color;
in vec2 v_uv;
in vec2 v_brushUv;
out vec4 fragColor;
void main() {
    vec4 canvas = texture(_MainTex, v_uv);
    bool inside = all(greaterThanEqual(v_brushUv, vec2(0.0))) && all(lessThanEqual(v_brushUv, vec2(1.0)));
    vec4 brush = inside ? texture(_BrushTex, v_brushUv) * _Color : vec4(0.0);
    fragColor = vec4(mix(canvas.rgb, brush.rgb, brush.a), 1.0);
}
)";

engine::Texture2D* RoundBrush() {
    constexpr int kBrush = 64;
    engine::Texture2D* brush = engine::Texture2D::Create(kBrush, kBrush, "round brush");
    for (int y = 0; y < kBrush; ++y) {
        for (int x = 0; x < kBrush; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kBrush * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kBrush * 2.0f - 1.0f;
            const float alpha =
                std::fmax(0.0f, std::fmin(1.0f, (1.0f - std::sqrt(dx * dx + dy * dy)) * 3.0f));
            brush->SetPixel32(x, y,
                              engine::Color32(255, 255, 255, static_cast<std::uint8_t>(alpha * 255.0f)));
        }
    }
    brush->Apply();
    return brush;
}

// A started paint on a cleared default canvas, as the player would have it.
Paint* StartedPaint(float brushSize, engine::Shader* brushShader) {
    engine::Runtime::Reset();
    engine::RenderStage::Install();
    engine::Node* node = engine::Node::Create("Canvas");
    auto* image = node->AddComponent<engine::RawImage>();
    auto* camera = engine::Node::Create("PaintCamera")->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::Nothing);
    camera->SetCullingMask(0);
    auto* paint = node->AddComponent<Paint>();
    paint->SetPaintCanvas(image);
    paint->camera = camera;
    if (brushShader != nullptr) {
        paint->_paintBrushShader = brushShader;
    }
    paint->_brushSize = brushSize;
    paint->_brushColor = engine::Color(0.8f, 0.1f, 0.2f, 1.0f);
    paint->SetBrushTexture(RoundBrush());
    engine::Runtime::Step(0.0);
    paint->Clear();
    engine::gl::Device::Finish();
    return paint;
}

void Stroke(benchmark::State& state, engine::Shader* brushShader) {
    if (!bench::EnsureHeadlessDevice()) {
        state.SkipWithError("no EGL");
        return;
    }
    Paint* paint = StartedPaint(static_cast<float>(state.range(0)), brushShader);
    for (auto _ : state) {
        paint->LerpPaintPoint(kFrom, kTo);
        engine::gl::Device::Finish();
    }
    state.counters["stamps/s"] = benchmark::Counter(
        static_cast<double>(kStamps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    engine::RenderStage::Uninstall();
    engine::Runtime::Reset();
}

void BM_Stroke(benchmark::State& state) {
    Stroke(state, nullptr);
}
BENCHMARK(BM_Stroke)->Arg(300)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokeReadingTheCanvas(benchmark::State& state) {
    static engine::Shader* shader = [] {
        engine::Shader::Definition definition;
        std::string error;
        if (!engine::ParseShaderFile(kReadingBrush, "bench", definition, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        return engine::Shader::Define(std::move(definition));
    }();
    Stroke(state, shader);
}
BENCHMARK(BM_StrokeReadingTheCanvas)->Arg(300)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: one full-canvas copy, as many times as the stroke has stamps.
void BM_CanvasCopies(benchmark::State& state) {
    if (!bench::EnsureHeadlessDevice()) {
        state.SkipWithError("no EGL");
        return;
    }
    Paint* paint = StartedPaint(300.0f, nullptr);
    engine::RenderTexture copy(paint->textureWidth(), paint->textureHeight(), 0, "copy");
    for (auto _ : state) {
        for (int i = 0; i < kStamps; ++i) {
            engine::Graphics::Blit(paint->canvasTexture(), &copy);
        }
        engine::gl::Device::Finish();
    }
    engine::RenderStage::Uninstall();
    engine::Runtime::Reset();
}
BENCHMARK(BM_CanvasCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
