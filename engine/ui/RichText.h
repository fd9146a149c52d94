#pragma once

#include "engine/assets/Font.h"
#include "engine/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One character of a text with the style rich-text tags give it.
struct StyledChar {
    char32_t code = 0;
    int size = 0;                         // pixel size (the text's, or a <size=…> tag's)
    FontStyle style = FontStyle::Normal;  // the text's, with <b> and <i> added
    bool hasColor = false;                // a <color=…> tag chose `color`
    Color color;
};

// Reads a text's rich-text markup. Tags, each closed by its own closing tag (nesting allowed):
//   <b> <i>                bold, italic
//   <color=#rrggbb>        colour (alpha 1); also #rrggbbaa, #rgb, #rgba, and the names red,
//                          green, blue, white, black, yellow, cyan, magenta, grey, gray, orange,
//                          purple, brown, lime, navy, teal, olive, maroon, silver, aqua, fuchsia,
//                          darkblue, lightblue (an optional pair of quotes around the value)
//   <size=N>               pixel size N (1..512)
//   <material=…>           accepted and ignored (takes no room)
//   <quad …>               takes no room (no sprite atlas for inline quads)
// A tag that is malformed, has a bad value, or closes nothing that is open is literal text.
class RichText {
  public:
    // Invalid UTF-8 bytes read as U+FFFD.
    static std::u32string Decode(std::string_view utf8);
    // The characters that take room or break lines, styled; with richText false every character
    // is literal.
    static std::vector<StyledChar> Parse(std::string_view text, bool richText, int size, FontStyle style);
    // "#rrggbb"-style or named colour; false for anything else.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace engine
