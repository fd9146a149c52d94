#pragma once

#include <functional>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

struct CameraView;

// The immediate-mode overlay: calls made during a frame (before the overlay pass) are drawn on
// top of everything at the end of that frame, then forgotten. Rects are in screen pixels with the
// origin at the top-left and y down, as overlay layouts are written.
class Gui {
  public:
    // A filled box (colour, default a translucent dark grey) with optional centred text.
    static void Box(const Rect& rect, const std::string& text = {});
    // Text from the rect's top-left corner.
    static void Label(const Rect& rect, const std::string& text);

    // Colour of the next boxes and labels (labels use it as the text colour).
    static Color color();
    static void SetColor(const Color& color);
    static Color backgroundColor();
    static void SetBackgroundColor(const Color& color);
    static int fontSize();
    static void SetFontSize(int size);

    // What draws label text: rect in screen pixels (origin bottom-left, y up), the text, its
    // colour, size in pixels and whether it is centred. The text system installs it; without one
    // labels draw nothing (boxes still do).
    using TextDrawer = std::function<void(const CameraView& view, const Rect& rect, const std::string& text,
                                          const Color& color, int fontSize, bool centred)>;
    static void SetTextDrawer(TextDrawer drawer);

    // Called by the render stage's overlay pass.
    static void Draw(const CameraView& view);
    // Drops queued calls and resets colours.
    static void Clear();
    // Calls waiting for the overlay pass.
    static int pendingCount();
};

}  // namespace engine
