/*
 * Works out how many screen pixels one canvas unit takes and writes that, with the reference
 * pixels per unit, to the canvas on the same node. Enabling and each update both go through
 * Handle, so changed settings or a resized screen take effect at the next update. The calculation
 * itself takes screen size and dpi as arguments and touches no canvas.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/reflect/Reflect.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// How many of the unit make one inch; dividing dots per inch by it gives pixels per unit.
float UnitDpi(CanvasScaler::Unit unit) {
    switch (unit) {
        case CanvasScaler::Unit::Centimeters:
            return 2.54f;
        case CanvasScaler::Unit::Millimeters:
            return 25.4f;
        case CanvasScaler::Unit::Inches:
            return 1.0f;
        case CanvasScaler::Unit::Points:
            return 72.0f;
        case CanvasScaler::Unit::Picas:
            return 6.0f;
    }
    return 72.0f;
}

}  // namespace

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ScaleWithScreenSize: {
            // Guards the divisions and the logarithms below against zero and negative sizes.
            if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
                screen.y <= 0.0f) {
                return 1.0f;
            }
            const glm::vec2 ratio = screen / referenceResolution;
            switch (screenMatchMode) {
                case ScreenMatchMode::Expand:
                    // With a screen of 1600 x 600 and a reference of 800 x 600 the ratios are 2
                    // and 1. Expand takes 1, for a canvas of 1600 x 600 units; Shrink takes 2, for
                    // 800 x 300.
                    return std::min(ratio.x, ratio.y);
                case ScreenMatchMode::Shrink:
                    return std::max(ratio.x, ratio.y);
                case ScreenMatchMode::MatchWidthOrHeight:
                    break;
            }
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blending logarithms lets opposite ratios cancel: 0.5 and 2 at match 0.5 give logs -1
            // and 1, their middle 0, and a scale of 1, where a plain average would give 1.25.
            const float logWeighted = std::log2(ratio.x) + (std::log2(ratio.y) - std::log2(ratio.x)) * match;
            return std::pow(2.0f, logWeighted);
        }
        case ScaleMode::ConstantPhysicalSize: {
            const float screenDpi = dpi > 0.0f ? dpi : fallbackScreenDPI;
            // At 96 dpi one point is 96 / 72, about 1.33 pixels.
            return screenDpi / UnitDpi(physicalUnit);
        }
    }
    return 1.0f;
}

void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    // Nested and world-space canvases keep the values they have.
    if (!canvas || !canvas->isRootCanvas() || canvas->renderMode() == RenderMode::WorldSpace) {
        return;
    }
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    canvas->SetScaleFactor(ComputeScaleFactor(screen, Screen::dpi()));
    float ppu = referencePixelsPerUnit;
    if (uiScaleMode == ScaleMode::ConstantPhysicalSize && defaultSpriteDPI > 0.0f) {
        // With 100 pixels per unit, points and a sprite dpi of 96 this gives 100 * 72 / 96 = 75. A
        // sprite dpi of zero or less skips the conversion.
        ppu = referencePixelsPerUnit * UnitDpi(physicalUnit) / defaultSpriteDPI;
    }
    canvas->SetReferencePixelsPerUnit(ppu);
}

void CanvasScaler::OnEnable() {
    UIBehaviour::OnEnable();
    Handle();
}

void CanvasScaler::OnDisable() {
    if (Canvas* canvas = GetComponent<Canvas>()) {
        // Fixed values, not the ones the canvas had before this was enabled.
        canvas->SetScaleFactor(1.0f);
        canvas->SetReferencePixelsPerUnit(100.0f);
    }
    UIBehaviour::OnDisable();
}

void CanvasScaler::Update() {
    Handle();
}

}  // namespace engine

TV_REFLECT(engine::CanvasScaler, "CanvasScaler", engine::UIBehaviour) {
    using S = CanvasScaler;
    type.Enum<S::ScaleMode>("ScaleMode", {{"ConstantPixelSize", S::ScaleMode::ConstantPixelSize},
                                          {"ScaleWithScreenSize", S::ScaleMode::ScaleWithScreenSize},
                                          {"ConstantPhysicalSize", S::ScaleMode::ConstantPhysicalSize}})
        .Enum<S::ScreenMatchMode>("ScreenMatchMode",
                                  {{"MatchWidthOrHeight", S::ScreenMatchMode::MatchWidthOrHeight},
                                   {"Expand", S::ScreenMatchMode::Expand},
                                   {"Shrink", S::ScreenMatchMode::Shrink}})
        .Enum<S::Unit>("Unit", {{"Centimeters", S::Unit::Centimeters},
                                {"Millimeters", S::Unit::Millimeters},
                                {"Inches", S::Unit::Inches},
                                {"Points", S::Unit::Points},
                                {"Picas", S::Unit::Picas}})
        .Field("uiScaleMode", &S::uiScaleMode)
        .Field("referencePixelsPerUnit", &S::referencePixelsPerUnit)
        .Field("scaleFactor", &S::scaleFactor)
        .Field("referenceResolution", &S::referenceResolution)
        .Field("screenMatchMode", &S::screenMatchMode)
        .Field("matchWidthOrHeight", &S::matchWidthOrHeight)
        .Field("physicalUnit", &S::physicalUnit)
        .Field("fallbackScreenDPI", &S::fallbackScreenDPI)
        .Field("defaultSpriteDPI", &S::defaultSpriteDPI);
}
