#pragma once

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A graphic that masks above it clip. Masks (RectMask2D, Mask) are clipped to as screen
// rectangles: the renderer draws only inside the intersection of every enabled mask's screen rect
// above the graphic, and pointer hits outside it are refused by the masks themselves.
class MaskableGraphic : public Graphic {
  public:
    bool maskable() const { return maskable_; }
    void SetMaskable(bool value);
    bool IsMaskable() const override { return maskable_; }

    // The intersection of the screen rects of enabled masks above; false when none clips.
    bool GetClipRect(Rect& clip) const;
    // Copies the clip rect into the CanvasRenderer (done at every rebuild; renderers may call it
    // again when masks moved).
    void RefreshClipping();

  protected:
    MaskableGraphic() = default;
    void UpdateGeometry() override;

    bool maskable_ = true;
};

}  // namespace engine
