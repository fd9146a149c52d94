#include "effects/Paint.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/ui/RawImage.h"

namespace {

const char* const kBrushTex = "_BrushTex";
const char* const kColor = "_Color";
const char* const kSize = "_Size";
const char* const kUV = "_UV";
const char* const kDefaultBrushShader = "Paint/Brush";
const char* const kDefaultClearShader = "Paint/Clear";
// The canvas Start makes, whatever size was authored.
constexpr int kStartWidth = 576;
constexpr int kStartHeight = 1024;
// Far more than the stamps one pixel apart along the diagonal of the largest canvas.
constexpr double kMaxStampsPerStroke = 1 << 16;

std::string Shortest(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

Paint::Paint() = default;
Paint::~Paint() = default;

void Paint::Awake() {
    if (_paintBrushShader.Get() == nullptr) {
        _paintBrushShader = engine::Shader::Find(kDefaultBrushShader);
    }
    if (_clearBrushShader.Get() == nullptr) {
        _clearBrushShader = engine::Shader::Find(kDefaultClearShader);
    }
}

void Paint::Start() {
    if (_paintBrushMat == nullptr) {
        UpdateBrushMaterial();
    }
    if (_clearBrushMat == nullptr && _clearBrushShader.Get() != nullptr) {
        _clearBrushMat = std::make_unique<engine::Material>(_clearBrushShader.Get(), "Paint clear");
    }
    if (_renderTex == nullptr) {
        _textureWidth = kStartWidth;
        _textureHeight = kStartHeight;
        NewCanvas();
    }
    if (_paintBrushMat != nullptr) {
        engine::Graphics::Blit(CameraImage(), _renderTex.get(), _paintBrushMat.get(), -1);
    }
}

void Paint::UpdateBrushMaterial() {
    engine::Shader* shader = _paintBrushShader.Get();
    if (shader == nullptr) {
        engine::Log::Warning("Paint on \"" + node()->name() + "\": no brush shader, nothing can be painted");
        _paintBrushMat.reset();
        return;
    }
    _paintBrushMat = std::make_unique<engine::Material>(shader, "Paint brush");
    _paintBrushMat->SetTexture(kBrushTex, _brushTexure.Get());
    _paintBrushMat->SetColor(kColor, _brushColor);
    _paintBrushMat->SetFloat(kSize, _brushSize);
}

void Paint::NewCanvas() {
    // The size comes from content; one beyond what a render texture may be asked for becomes the
    // nearest that may, and painted points map by the size the canvas got, or every stamp lands
    // at a scaled place.
    const auto [width, height] = engine::RenderTexture::FitRequest(_textureWidth, _textureHeight);
    if (width != _textureWidth || height != _textureHeight) {
        engine::Log::Warning(engine::Concat(
            "Paint on \"", node()->name(), "\": a canvas of ", _textureWidth, " x ", _textureHeight,
            " pixels cannot be made (", engine::RenderTexture::RequestProblem(_textureWidth, _textureHeight),
            "); it is ", width, " x ", height));
        _textureWidth = width;
        _textureHeight = height;
    }
    _renderTex = std::make_unique<engine::RenderTexture>(_textureWidth, _textureHeight, 0,
                                                         "_renderTex" + std::to_string(instanceId()));
    _renderTex->Create();
    if (engine::RawImage* canvas = _paintCanvas.Get()) {
        canvas->SetTexture(_renderTex.get());
    }
    if (engine::Camera* target = camera.Get()) {
        target->SetTargetTexture(_renderTex.get());
    }
}

engine::Object* Paint::CameraImage() const {
    const engine::Camera* source = camera.Get();
    return source != nullptr ? source->targetTexture() : _renderTex.get();
}

void Paint::SetBrushColor(const engine::Color& color) {
    _brushColor = color;
    if (_paintBrushMat != nullptr) {
        _paintBrushMat->SetColor(kColor, color);
    }
}

void Paint::SetBrushSize(float size) {
    _brushSize = size;
    engine::Log::Info("BrushSize" + Shortest(size) + "Material" +
                      (_paintBrushMat == nullptr ? "True" : "False"));
    if (_paintBrushMat != nullptr) {
        _paintBrushMat->SetFloat(kSize, size);
    }
}

void Paint::SetBrushTexture(engine::Asset* texture) {
    _brushTexure.Set(texture);
    if (_paintBrushMat != nullptr) {
        _paintBrushMat->SetTexture(kBrushTex, texture);
    }
}

void Paint::LerpPaintPoint(const glm::vec2& start, const glm::vec2& end) {
    const float distance = glm::length(end - start);
    if (!std::isfinite(distance)) {
        return;  // a point at infinity is off the canvas, and so is the whole stroke to it
    }
    // A spacing of 0 would stamp without end; it is taken as the finest useful one, a pixel.
    const float step = _brushLerpSize > 0.0f ? _brushLerpSize : 1.0f;
    if (distance <= step) {
        PaintPoint(end);
        return;
    }
    const double count = std::floor(static_cast<double>(distance) / step);
    const glm::vec2 direction = (end - start) / distance;
    // Only the stamps that can land on the canvas are tried: a stroke to a point a billion pixels
    // away would otherwise stall the frame on stamps that all miss. The span is widened by a
    // stamp at each end so that PaintPoint alone decides about the edges.
    double enter = 0.0;
    double leave = count * step;
    const glm::dvec2 size(_textureWidth, _textureHeight);
    for (int axis = 0; axis < 2; ++axis) {
        const double from = start[axis];
        const double along = direction[axis];
        if (along == 0.0) {
            if (from < 0.0 || from > size[axis]) {
                return;
            }
            continue;
        }
        const double a = (0.0 - from) / along;
        const double b = (size[axis] - from) / along;
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    }
    if (enter > leave) {
        return;
    }
    const double first = std::max(1.0, std::floor(enter / step) - 1.0);
    double last = std::min(count, std::ceil(leave / step) + 1.0);
    // A spacing of a tiny fraction of a pixel still asks for more stamps than a frame can take.
    if (last - first >= kMaxStampsPerStroke) {
        engine::Log::Warning(engine::Concat("Paint on \"", node()->name(), "\": a stroke of ",
                                            last - first + 1, " stamps (brushLerpSize ", step,
                                            ") stops after ", kMaxStampsPerStroke));
        last = first + kMaxStampsPerStroke - 1.0;
    }
    for (double i = first; i <= last; ++i) {
        PaintPoint(start + direction * (static_cast<float>(i) * step));
    }
}

void Paint::PaintPoint(const glm::vec2& point) {
    // Written as "inside" so that a point with a NaN coordinate is outside too.
    const bool inside = point.x >= 0.0f && point.y >= 0.0f && point.x <= static_cast<float>(_textureWidth) &&
                        point.y <= static_cast<float>(_textureHeight);
    if (!inside) {
        return;
    }
    if (_paintBrushMat == nullptr || _renderTex == nullptr) {
        return;
    }
    _paintBrushMat->SetVector(kUV, glm::vec4(point.x / static_cast<float>(_textureWidth),
                                             point.y / static_cast<float>(_textureHeight), 0.0f, 0.0f));
    engine::Graphics::Blit(CameraImage(), _renderTex.get(), _paintBrushMat.get(), 0);
}

void Paint::Clear() {
    if (_renderTex != nullptr) {
        _renderTex->Release();
    }
    NewCanvas();
    if (_clearBrushMat != nullptr) {
        engine::Graphics::Blit(_renderTex.get(), _renderTex.get(), _clearBrushMat.get(), -1);
    }
}
