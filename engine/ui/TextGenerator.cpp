/*
 * Turns marked-up UTF-8 text into measured lines and placed glyph quads. LayOut parses the text
 * into styled characters, cuts them at newlines and has Wrap group each piece into tokens and then
 * into spans; MakeLine measures each span, and PlaceGlyphs walks spans and lines side by side to
 * emit quads. Measuring and drawing share LayOut, so preferred sizes agree with what Generate lays
 * out at the same font size and width.
 */
#include "engine/ui/TextGenerator.h"

#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool IsSpace(char32_t c) {
    // Only these two are break spaces. A no-break space (U+00A0) counts as an ordinary narrow
    // character and holds its neighbours together.
    return c == U' ' || c == U'\t';
}

// Punctuation that must not start a line, and that must not end one.
bool IsClosing(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。、；：？！）」』】》〉〕｝”’…‥・ー～,.!?;:)]}%";
    return kClosing.find(c) != std::u32string_view::npos;
}
bool IsOpening(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『【《〈〔｛“‘([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

// Sizes and advances in the units of the text's rect, from the font or the fixed metric.
class Metric {
  public:
    // The floor keeps the divisions by scale_ finite when the canvas scale is 0.
    explicit Metric(const TextSettings& s) : font_(s.font), scale_(std::max(s.scaleFactor, 0.01f)) {}

    Font* font() const { return font_; }
    float scale() const { return scale_; }
    int DevicePixels(int size) const {
        // Whole pixel size for the rasteriser: size 14 at scale 1.5 gives 21, and size 0 still
        // gives 1.
        return std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * scale_)), 1,
                          Font::kMaxPixelSize);
    }
    float Advance(const StyledChar& c) const {
        if (!font_) {
            return c.code < 0x20 || c.code == 0x7F
                       ? 0.0f
                       : static_cast<float>(c.size) * (TextGenerator::IsWide(c.code) ? 1.0f : 0.5f);
        }
        // The font measures in device pixels; dividing by the scale returns to rect units.
        return font_->Advance(c.code, DevicePixels(c.size), c.style) / scale_;
    }
    float Ascent(int size) const {
        // Without a font the ascent equals the line height, which puts the baseline at the bottom
        // of the line, where the boxes stand.
        return font_ ? font_->Ascent(DevicePixels(size)) / scale_ : static_cast<float>(size);
    }
    float LineHeight(int size) const {
        return font_ ? font_->LineHeight(DevicePixels(size)) / scale_ : static_cast<float>(size);
    }

  private:
    Font* font_;
    float scale_;
};

// A half-open range of characters that wrapping tries to keep on one line. Each space is a token
// of its own.
struct Token {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
    bool space = false;
    bool breakAfter = true;  // false after wide opening punctuation: it holds on to what follows
};

// One line as a half-open range of character indexes. The range includes trailing spaces, the
// width does not.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
};

// Cuts a piece of text at the points where a line may break. "Hi 世界。" becomes "Hi", " ", "世" and
// "界。": the full stop joins the character before it.
std::vector<Token> Tokens(const std::vector<StyledChar>& chars, std::size_t begin, std::size_t end,
                          const Metric& metric) {
    std::vector<Token> tokens;
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t c = chars[i].code;
        const bool space = IsSpace(c);
        bool fresh = tokens.empty() || space || tokens.back().space;
        // Closing punctuation, and whatever follows opening punctuation, skips this test and joins
        // the current token, so no break can fall there: "（世" stays whole.
        if (!fresh && !IsClosing(c) && tokens.back().breakAfter) {
            // Wide characters stand alone; a narrow run after a wide one starts a word.
            fresh = TextGenerator::IsWide(c) || TextGenerator::IsWide(chars[tokens.back().end - 1].code);
        }
        if (fresh) {
            tokens.push_back(Token{i, i, 0.0f, space, true});
        }
        Token& token = tokens.back();
        token.end = i + 1;
        token.width += metric.Advance(chars[i]);
        // Overwritten for each character, so the token's last one decides.
        token.breakAfter = !IsOpening(c);
    }
    return tokens;
}

// Fills lines greedily and appends their spans to out. A width of 0 or less means no limit. An
// empty range still appends one empty span, which is how a blank line keeps its height.
void Wrap(const std::vector<StyledChar>& chars, std::size_t begin, std::size_t end, const Metric& metric,
          float width, std::vector<Span>& out) {
    Span line{begin, begin, 0.0f};
    float trailing = 0.0f;  // width of the spaces at the end of `line`
    bool broke = false;
    auto flush = [&](std::size_t next) {
        out.push_back(line);
        broke = true;
        line = Span{next, next, 0.0f};
        trailing = 0.0f;
    };
    for (const Token& token : Tokens(chars, begin, end, metric)) {
        if (token.space) {
            if (line.begin == line.end && broke) {
                line.begin = line.end =
                    token.end;  // a wrapped line does not start with the space it broke at
                continue;
            }
            line.end = token.end;
            // Held back until a word follows, so that spaces at the end of a line neither count
            // towards its width nor shift centred and right-aligned text.
            trailing += token.width;
            continue;
        }
        // With width 50, a line of 30, a space of 5 and a word of 20 need 55, so the word moves
        // down and the finished span keeps width 30. An empty line is never flushed, or a wide
        // first word would leave a blank line above it.
        if (width > 0.0f && line.begin != line.end && line.width + trailing + token.width > width) {
            flush(token.begin);
        }
        // The line is empty by now, since the test above has flushed whatever stood before so wide
        // a word.
        if (width > 0.0f && token.width > width) {
            // A word longer than the line breaks between characters.
            for (std::size_t i = token.begin; i < token.end; ++i) {
                const float a = metric.Advance(chars[i]);
                // Width 20 with advances of 8 puts two characters on a line. A character wider
                // than the line is still placed, one per line, so the loop always moves on.
                if (line.begin != line.end && line.width + trailing + a > width) {
                    flush(i);
                }
                line.end = i + 1;
                line.width += trailing + a;
                trailing = 0.0f;
            }
            continue;
        }
        line.end = token.end;
        line.width += trailing + token.width;
        trailing = 0.0f;
    }
    // The last line is still open here; flush only ran for those before it.
    out.push_back(line);
}

TextLine MakeLine(const std::vector<StyledChar>& chars, const Span& span, const Metric& metric,
                  const TextSettings& settings, int baseSize) {
    TextLine line;
    line.width = span.width;
    // The base size is a floor: a larger character raises the whole line, a smaller one does not
    // lower it, and an empty span gets the base height.
    int size = baseSize;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        line.glyphs.push_back(chars[i].code);
        size = std::max(size, chars[i].size);
    }
    // Spacing scales the height but not the ascent, so the extra room falls below the text: a line
    // height of 20 at spacing 1.5 gives 30 with the baseline unmoved.
    line.height = metric.LineHeight(size) * settings.lineSpacing;
    line.ascent = metric.Ascent(size);
    return line;
}

struct Laid {
    std::vector<StyledChar> chars;
    std::vector<Span> spans;
    std::vector<TextLine> lines;
};

Laid LayOut(std::string_view text, const TextSettings& settings, int size, float wrapWidth) {
    Laid laid;
    const Metric metric(settings);
    // Parsed again for each trial size of best fit, because every character carries its own size.
    laid.chars = RichText::Parse(text, settings.richText, size, settings.fontStyle);
    // Text without characters has no lines and so no height, while "a\n" has two lines, the second
    // blank.
    if (laid.chars.empty()) {
        return laid;
    }
    // Overflow passes 0, which Wrap takes as no limit. A rect of zero width has the same effect.
    const float width = settings.horizontalOverflow == HorizontalWrapMode::Wrap ? wrapWidth : 0.0f;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < laid.chars.size() && laid.chars[end].code != U'\n') {
            ++end;
        }
        Wrap(laid.chars, start, end, metric, width, laid.spans);
        if (end == laid.chars.size()) {
            break;
        }
        start = end + 1;
    }
    for (const Span& span : laid.spans) {
        laid.lines.push_back(MakeLine(laid.chars, span, metric, settings, size));
    }
    return laid;
}

float TotalHeight(const std::vector<TextLine>& lines) {
    float total = 0.0f;
    for (const TextLine& line : lines) {
        total += line.height;
    }
    return total;
}

bool Fits(const Laid& laid, const Rect& rect) {
    // Absorbs float rounding, so that text exactly as wide or high as the rect still fits.
    constexpr float kSlack = 1e-3f;
    for (const TextLine& line : laid.lines) {
        if (line.width > rect.width + kSlack) {
            return false;
        }
    }
    return TotalHeight(laid.lines) <= rect.height + kSlack;
}

// Binary search over whole sizes, which relies on text that fits at one size also fitting at
// smaller ones. Each step is a full layout; a range of 10 to 40 takes at most five.
int BestFitSize(std::string_view text, const TextSettings& settings, const Rect& rect) {
    // Limits in the wrong order are accepted: min 40 with max 20 searches only 20. Limits of 0
    // become 1.
    int lo = std::max(1, std::min(settings.resizeTextMinSize, settings.resizeTextMaxSize));
    int hi = std::max(lo, settings.resizeTextMaxSize);
    int best = lo;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (Fits(LayOut(text, settings, mid, rect.width), rect)) {
            // Remembers this size and tries larger ones: in 10 to 40, a fit at 25 leaves 26 to 40,
            // and a failure at 33 then leaves 26 to 32.
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

float Snap(float value, float origin, float scale) {
    return std::round((value + origin) * scale) / scale - origin;
}

void PlaceGlyphs(const Laid& laid, std::size_t lineCount, const TextSettings& settings, const Rect& rect,
                 std::vector<TextGlyph>& out) {
    // Generate may run this several times on the same vector.
    out.clear();
    const Metric metric(settings);
    // Relies on the numbering of TextAnchor, three to a row: LowerCenter is 7, so column 1 and row
    // 2.
    const int column = static_cast<int>(settings.alignment) % 3;
    const int row = static_cast<int>(settings.alignment) / 3;
    float total = 0.0f;
    for (std::size_t i = 0; i < lineCount; ++i) {
        total += laid.lines[i].height;
    }
    // y points up, so the text starts at the top edge less a share of the free height: none, half
    // or all. In a rect 100 high, 40 of middle-aligned text starts 30 below the top. Text taller
    // than the rect makes the share negative and spills over.
    float top = rect.yMax() - (rect.height - total) * (static_cast<float>(row) * 0.5f);
    const float scale = metric.scale();
    for (std::size_t l = 0; l < lineCount; ++l) {
        const TextLine& line = laid.lines[l];
        const Span& span = laid.spans[l];
        // Only the result is snapped, top is not, so rounding does not add up from line to line.
        const float baseline = Snap(top - line.ascent, settings.pixelOrigin.y, scale);
        float x = Snap(rect.xMin() + (rect.width - line.width) * (static_cast<float>(column) * 0.5f),
                       settings.pixelOrigin.x, scale);
        for (std::size_t i = span.begin; i < span.end; ++i) {
            const StyledChar& c = laid.chars[i];
            const float advance = metric.Advance(c);
            if (advance <= 0.0f && c.code < 0x20) {
                continue;
            }
            const Color color = c.hasColor ? c.color : settings.color;
            if (!IsSpace(c.code)) {
                if (Font* font = metric.font()) {
                    CharacterInfo info;
                    // A failed lookup or an empty glyph box gives no quad, but x still moves on by
                    // the advance below.
                    if (font->GetCharacterInfo(c.code, info, metric.DevicePixels(c.size), c.style) &&
                        info.maxX > info.minX && info.maxY > info.minY) {
                        const Rect box(x + static_cast<float>(info.minX) / scale,
                                       baseline + static_cast<float>(info.minY) / scale,
                                       static_cast<float>(info.maxX - info.minX) / scale,
                                       static_cast<float>(info.maxY - info.minY) / scale);
                        out.push_back({c.code, box, info.uvBottomLeft, info.uvTopRight, color});
                    }
                } else {
                    out.push_back({c.code, Rect(x, baseline, advance, static_cast<float>(c.size)),
                                   glm::vec2(0.0f), glm::vec2(1.0f), color});
                }
            }
            x += advance;
        }
        top -= line.height;
    }
}

}  // namespace

// Decides where lines may break and, without a font, how wide a box is. The fullwidth range ends
// at U+FF60 because halfwidth forms follow it.
bool TextGenerator::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

std::u32string TextGenerator::Decode(std::string_view utf8) {
    return RichText::Decode(utf8);
}

std::u32string TextGenerator::VisibleText(std::string_view text, bool richText) {
    std::u32string out;
    // Only the codes are kept, so the size and style passed here do not matter.
    for (const StyledChar& c : RichText::Parse(text, richText, 1, FontStyle::Normal)) {
        out.push_back(c.code);
    }
    return out;
}

std::vector<TextLine> TextGenerator::Lines(std::string_view text, const TextSettings& settings,
                                           float wrapWidth) {
    // Takes the nominal font size even when best fit is on, so preferred sizes do not depend on
    // the fitted size.
    return LayOut(text, settings, settings.fontSize, wrapWidth).lines;
}

float TextGenerator::PreferredWidth(std::string_view text, const TextSettings& settings) {
    float width = 0.0f;
    for (const TextLine& line : Lines(text, settings, 0.0f)) {
        width = std::max(width, line.width);
    }
    return width;
}

float TextGenerator::PreferredHeight(std::string_view text, const TextSettings& settings, float width) {
    return TotalHeight(Lines(text, settings, width));
}

TextLayout TextGenerator::Generate(std::string_view text, const TextSettings& settings, const Rect& rect) {
    TextLayout layout;
    layout.fontSize = settings.resizeTextForBestFit ? BestFitSize(text, settings, rect) : settings.fontSize;
    Laid laid = LayOut(text, settings, layout.fontSize, rect.width);
    std::size_t count = laid.lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        float used = 0.0f;
        // Stops at the first line that passes the bottom and drops it with all that follow: lines
        // of 20 in a rect of 50 leave two, and a rect lower than the first line leaves none.
        for (count = 0; count < laid.lines.size(); ++count) {
            used += laid.lines[count].height;
            if (used > rect.height + 1e-3f) {
                break;
            }
        }
    }
    // Rasterising may grow or clear the atlas, which moves glyphs placed before; place again then.
    for (int pass = 0; pass < 3; ++pass) {
        // Read before placing, so that a change during the pass shows that quads made earlier in
        // it may hold old texture coordinates. The limit of three passes ends the loop even if
        // each one changes the atlas.
        const std::uint64_t generation = settings.font ? settings.font->atlasGeneration() : 0;
        PlaceGlyphs(laid, count, settings, rect, layout.glyphs);
        if (!settings.font || settings.font->atlasGeneration() == generation) {
            break;
        }
    }
    laid.lines.resize(count);
    layout.lines = std::move(laid.lines);
    return layout;
}

}  // namespace engine
