#pragma once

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
    int fontSize = 14;
    float lineSpacing = 1.0f;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
};

struct TextLine {
    std::u32string glyphs;  // as laid out, trailing spaces included
    float width = 0.0f;     // without trailing spaces
};

struct GlyphBox {
    char32_t code = 0;
    Rect box;  // local space of the text's rect
};

// The deterministic text metric of the engine, which has no font rasteriser: every character is a
// box fontSize high, 0.5 × fontSize wide for narrow characters and fontSize wide for wide ones
// (CJK ideographs and punctuation, kana, Hangul, full-width forms, emoji); control characters take
// no room. A line is fontSize × lineSpacing high. Rich-text tags (<b>, <i>, <color=…>, <size=…>,
// <material=…> and their closing forms, <quad …>) take no room when rich text is on; other text
// in angle brackets is literal. Lines break at "\n"; with Wrap, also before a word (or a wide
// character) that would pass the width, and inside a word longer than the width.
class TextGenerator {
  public:
    static bool IsWide(char32_t code);
    static float Advance(char32_t code, int fontSize);
    static float LineHeight(const TextSettings& settings);
    // Invalid UTF-8 bytes read as U+FFFD.
    static std::u32string Decode(std::string_view utf8);
    static std::u32string VisibleText(std::string_view text, bool richText);
    // wrapWidth <= 0: no wrapping.
    static std::vector<TextLine> Lines(std::string_view text, const TextSettings& settings, float wrapWidth);

    static float PreferredWidth(std::string_view text, const TextSettings& settings);
    // The height of the text wrapped at width (when settings wrap).
    static float PreferredHeight(std::string_view text, const TextSettings& settings, float width);
    // One box per visible non-space character placed in rect by alignment and overflow rules.
    static std::vector<GlyphBox> Layout(std::string_view text, const TextSettings& settings,
                                        const Rect& rect);
};

}  // namespace engine
