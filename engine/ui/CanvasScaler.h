#pragma once

#include "engine/math/Glm.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Canvas;

// Sets the scale factor of the root canvas on its node, every frame (in Update) and when enabled:
//
//   ConstantPixelSize     scaleFactor as configured
//   ScaleWithScreenSize   from screen size against referenceResolution:
//                           MatchWidthOrHeight  2 ^ lerp(log2(w / refW), log2(h / refH), match)
//                           Expand              min(w / refW, h / refH)
//                           Shrink              max(w / refW, h / refH)
//   ConstantPhysicalSize  screen dpi (fallbackScreenDPI when unknown) / dpi of physicalUnit
//
// Disabling puts the canvas back to scale 1.
class CanvasScaler final : public UIBehaviour {
    ENGINE_COMPONENT(CanvasScaler)

  public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    CanvasScaler() = default;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float referencePixelsPerUnit = 100.0f;
    float scaleFactor = 1.0f;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0 width, 1 height; clamped when used
    Unit physicalUnit = Unit::Points;
    float fallbackScreenDPI = 96.0f;
    float defaultSpriteDPI = 96.0f;

    // The factor the current settings give for a screen of the given size and dpi.
    float ComputeScaleFactor(glm::vec2 screenSize, float dpi) const;
    // Applies the current settings to the canvas now.
    void Handle();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace engine
