/*
 * Compares the screen's aspect ratio with a fixed threshold and switches the canvas scaler between
 * its two match extremes.
 */
#include "ui/CanvasScaleControl.h"

#include "engine/reflect/Reflect.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/ui/CanvasScaler.h"

void CanvasScaleControl::RefreshScale() {
    const float aspect =
        static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    if (aspect == lastScale) {
        return;
    }
    lastScale = aspect;
    if (auto* scaler = node()->GetComponent<engine::CanvasScaler>()) {
        // The comparison is strict: 1920x1080 equals the threshold and gives 0, while 2400x1080
        // (about 2.22) gives 1.
        scaler->matchWidthOrHeight = aspect > defaultScale ? 1.0f : 0.0f;
    }
}

TV_REFLECT(CanvasScaleControl, "CanvasScaleControl", engine::Behaviour) {}
