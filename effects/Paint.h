#pragma once

#include <memory>

#include "engine/assets/AssetHandle.h"
#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Camera;
class Material;
class Object;
class RawImage;
class RenderTexture;
class Shader;
}  // namespace engine

// A canvas the player draws on with a brush. The canvas is a render target shown by a UI raw image
// and drawn into by a camera; every brush stamp is one full-canvas pass of the brush material,
// which places the brush texture, tinted and sized, at a texture position. Points are canvas
// pixels, mapped linearly onto the canvas texture (x / width, y / height from the bottom-left).
// Input handling is the caller's (PaintDragInput turns pointer drags into strokes); nothing
// happens per frame.
class Paint final : public engine::Behaviour {
    ENGINE_COMPONENT(Paint)

  public:
    Paint();
    ~Paint() override;

    engine::RawImage* paintCanvas() const { return _paintCanvas.Get(); }
    void SetPaintCanvas(engine::RawImage* canvas) { _paintCanvas = canvas; }
    const engine::Color& brushColor() const { return _brushColor; }
    // Also tints the brush material, once it exists.
    void SetBrushColor(const engine::Color& color);
    float brushSize() const { return _brushSize; }
    // Logs the new size (and whether the brush material is still to be made), then sizes the brush.
    void SetBrushSize(float size);
    float brushLerpSize() const { return _brushLerpSize; }
    void SetBrushLerpSize(float spacing) { _brushLerpSize = spacing; }
    // The canvas size takes effect at the next Clear.
    int textureWidth() const { return _textureWidth; }
    void SetTextureWidth(int width) { _textureWidth = width; }
    int textureHeight() const { return _textureHeight; }
    void SetTextureHeight(int height) { _textureHeight = height; }

    void SetBrushTexture(engine::Asset* texture);
    // A stroke segment: stamps every brushLerpSize pixels from start (not stamped: the previous
    // segment ended there) towards end; a segment no longer than the spacing stamps end once.
    void LerpPaintPoint(const glm::vec2& start, const glm::vec2& end);
    // One stamp; points outside the canvas (its far edges included) are ignored.
    void PaintPoint(const glm::vec2& point);
    // A fresh canvas of textureWidth x textureHeight, wiped with the clear material.
    void Clear();
    void UpdateBrushMaterial();

    engine::Material* brushMaterial() const { return _paintBrushMat.get(); }
    engine::Material* clearMaterial() const { return _clearBrushMat.get(); }
    engine::RenderTexture* canvasTexture() const { return _renderTex.get(); }

    // --- Authored ---
    // Default to the built-in "Paint/Brush" and "Paint/Clear".
    engine::WeakRef<engine::Shader> _paintBrushShader;
    engine::WeakRef<engine::Shader> _clearBrushShader;
    engine::AssetHandle<engine::Asset> _brushTexure{engine::AssetType::Texture};
    engine::WeakRef<engine::Camera> camera;
    engine::WeakRef<engine::RawImage> _paintCanvas;
    engine::Color _brushColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _brushSize = 300.0f;    // 1..1000, the brush's width in canvas pixels
    float _brushLerpSize = 1.0f;  // 0..100; 0 stamps every pixel, as 1 does
    int _textureWidth = 576;
    int _textureHeight = 1024;

  protected:
    void Awake() override;
    void Start() override;

  private:
    // Makes a canvas target of the current size, shows it and gives it to the camera.
    void NewCanvas();
    // What the brush passes read: the camera's image (the canvas once it is the camera's target).
    engine::Object* CameraImage() const;

    std::unique_ptr<engine::Material> _paintBrushMat;
    std::unique_ptr<engine::Material> _clearBrushMat;
    std::unique_ptr<engine::RenderTexture> _renderTex;
};
