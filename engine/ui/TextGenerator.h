#pragma once

#include "engine/assets/Font.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
    Font* font = nullptr;  // null: the fixed metric (see TextGenerator)
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    Color color = Color::white();  // of characters no <color> tag colours
    // Device pixels per unit of the text's rect: glyphs are rasterised at fontSize × scaleFactor
    // and placed on the device's pixel grid.
    float scaleFactor = 1.0f;
    // Where the rect's local origin falls on the pixel grid, in units (0 when it sits on a pixel
    // corner); glyph positions are snapped to whole device pixels from there.
    glm::vec2 pixelOrigin{0.0f};
};

struct TextLine {
    std::u32string glyphs;  // as laid out, trailing spaces included
    float width = 0.0f;     // without trailing spaces
    float height = 0.0f;    // line height × lineSpacing
    float ascent = 0.0f;    // baseline below the line's top
};

// One visible glyph: its quad in the rect's local space, atlas corners and vertex colour.
struct TextGlyph {
    char32_t code = 0;
    Rect box;
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{1.0f};
    Color color;
};

struct TextLayout {
    std::vector<TextLine> lines;    // the lines shown (after truncation)
    std::vector<TextGlyph> glyphs;  // visible non-space glyphs, in reading order
    int fontSize = 0;               // the size used (best fit chooses one)
};

// Lays text out with the font's glyph metrics (FreeType, see Font). Lines break at "\n"; with Wrap
// also before a word that would pass the width (Latin breaks at spaces; CJK, kana, Hangul and other
// wide characters break anywhere, but closing punctuation never starts a line and opening
// punctuation never ends one), and inside a word longer than the width. A line is as tall as the
// font's line height at its largest character size, × lineSpacing. With Truncate the lines that do
// not fit the rect's height are dropped. Best fit picks the largest size in min..max whose layout
// fits the rect (min when none does).
//
// Without a font the fixed metric serves (headless tools, a missing font file): a character is a
// box fontSize high, 0.5 × fontSize wide for narrow characters and fontSize for wide ones; control
// characters take no room; a line is fontSize high.
class TextGenerator {
  public:
    static bool IsWide(char32_t code);
    static std::u32string Decode(std::string_view utf8);
    static std::u32string VisibleText(std::string_view text, bool richText);

    // wrapWidth <= 0: no wrapping. Lines before truncation.
    static std::vector<TextLine> Lines(std::string_view text, const TextSettings& settings, float wrapWidth);
    static float PreferredWidth(std::string_view text, const TextSettings& settings);
    // The height of the text wrapped at width (when settings wrap).
    static float PreferredHeight(std::string_view text, const TextSettings& settings, float width);
    // The glyphs placed in rect by alignment, overflow and best-fit rules (rasterising what the
    // font's atlas lacks).
    static TextLayout Generate(std::string_view text, const TextSettings& settings, const Rect& rect);
};

}  // namespace engine
