/*
 * Turns UTF-8 text with markup into a flat list of characters that carry their own size, style and
 * color. Parse decodes the text, then walks it: a recognised tag changes the stack of open tags
 * and is dropped, and anything else is emitted with the style the stack gives at that moment. Text
 * that looks like a tag but is not accepted stays in the output as written. Tags left open apply
 * to the end of the text.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace engine {
namespace {

enum class Tag { Bold, Italic, Color, Size, Material };

struct NamedColor {
    std::string_view name;
    std::uint32_t rgba;
};

// Colors are packed as 0xRRGGBBAA, the layout FromRgba unpacks. Names are matched exactly, so
// "Red" is not found.
constexpr std::array<NamedColor, 24> kNamedColors = {{
    {"red", 0xff0000ff},     {"green", 0x008000ff},    {"blue", 0x0000ffff},      {"white", 0xffffffff},
    {"black", 0x000000ff},   {"yellow", 0xffff00ff},   {"cyan", 0x00ffffff},      {"magenta", 0xff00ffff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},     {"orange", 0xffa500ff},    {"purple", 0x800080ff},
    {"brown", 0xa52a2aff},   {"lime", 0x00ff00ff},     {"navy", 0x000080ff},      {"teal", 0x008080ff},
    {"olive", 0x808000ff},   {"maroon", 0x800000ff},   {"silver", 0xc0c0c0ff},    {"aqua", 0x00ffffff},
    {"fuchsia", 0xff00ffff}, {"darkblue", 0x0000a0ff}, {"lightblue", 0xadd8e6ff}, {"transparent", 0x0},
}};

Color FromRgba(std::uint32_t v) {
    return Color(static_cast<float>((v >> 24) & 0xff) / 255.0f, static_cast<float>((v >> 16) & 0xff) / 255.0f,
                 static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f);
}

bool ParseHex(std::string_view digits, std::uint32_t& out) {
    if (digits.empty()) {
        return false;
    }
    const auto [end, code] = std::from_chars(digits.data(), digits.data() + digits.size(), out, 16);
    // Checking the end pointer refuses trailing characters that are not hex digits; a value too
    // large for 32 bits fails through the error code.
    return code == std::errc() && end == digits.data() + digits.size();
}

std::string_view Unquote(std::string_view value) {
    // Strips one pair of matching quotes. A lone quote or a mixed pair is left in place, and the
    // value then fails in whoever parses it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// A tag's inner text ("color=#fff", "/b") as ASCII, or false.
bool TagText(const std::u32string& text, std::size_t open, std::size_t& close, std::string& inner) {
    close = text.find(U'>', open);
    if (close == std::u32string::npos || close == open + 1) {
        return false;
    }
    inner.clear();
    for (std::size_t k = open + 1; k < close; ++k) {
        // Another '<' before the '>' means this one opens no tag. In "a < b <b>c" the first '<'
        // stays literal and <b> is still found when the scan reaches it.
        if (text[k] > 0x7F || text[k] == U'<') {
            return false;
        }
        inner.push_back(static_cast<char>(text[k]));
    }
    return true;
}

bool NameOf(std::string_view name, Tag& tag) {
    static constexpr std::array<std::pair<std::string_view, Tag>, 5> kTags = {{
        {"b", Tag::Bold},
        {"i", Tag::Italic},
        {"color", Tag::Color},
        {"size", Tag::Size},
        {"material", Tag::Material},
    }};
    for (const auto& [known, value] : kTags) {
        if (name == known) {
            tag = value;
            return true;
        }
    }
    return false;
}

struct Open {
    Tag tag;
    int size = 0;
    bool hasColor = false;
    Color color;
};

// The open tags, outermost first, together with the style that applies when none is open.
struct State {
    std::vector<Open> stack;
    int baseSize = 0;
    FontStyle baseStyle = FontStyle::Normal;

    StyledChar Style(char32_t code) const {
        StyledChar c{code, baseSize, baseStyle, false, Color()};
        int bold = (baseStyle == FontStyle::Bold || baseStyle == FontStyle::BoldAndItalic) ? 1 : 0;
        int italic = (baseStyle == FontStyle::Italic || baseStyle == FontStyle::BoldAndItalic) ? 1 : 0;
        // Later entries overwrite earlier ones, so the innermost size or color wins. Once that tag
        // closes, the outer value shows again because the stack is read afresh for each character.
        for (const Open& open : stack) {
            switch (open.tag) {
                case Tag::Bold:
                    bold = 1;
                    break;
                case Tag::Italic:
                    italic = 1;
                    break;
                case Tag::Size:
                    c.size = open.size;
                    break;
                case Tag::Color:
                    c.hasColor = true;
                    c.color = open.color;
                    break;
                case Tag::Material:
                    break;
            }
        }
        // Relies on FontStyle being numbered as two bits: bold is 1, italic is 2 and both together
        // 3.
        c.style = static_cast<FontStyle>(bold | (italic << 1));
        return c;
    }

    // Applies the tag; false when it is not one this reader understands (it is then literal).
    bool Apply(std::string_view inner) {
        // Reading the first character is valid because TagText refuses empty tags.
        if (inner.front() == '/') {
            Tag tag;
            if (!NameOf(inner.substr(1), tag)) {
                return false;
            }
            // Closes the innermost open tag of that kind even if others were opened after it. In
            // "<b><i>x</b>y</i>" the x is bold italic and the y stays italic. A closing tag with
            // no partner is literal.
            const auto last =
                std::find_if(stack.rbegin(), stack.rend(), [tag](const Open& o) { return o.tag == tag; });
            if (last == stack.rend()) {
                return false;
            }
            // The base of a reverse iterator points one past its element, so it is advanced once
            // to erase the element found.
            stack.erase(std::next(last).base());
            return true;
        }
        // A quad tag is swallowed: it leaves no character behind and opens nothing on the stack.
        if (inner.rfind("quad", 0) == 0 && (inner.size() == 4 || inner[4] == ' ')) {
            return true;
        }
        const std::size_t equals = inner.find('=');
        Tag tag;
        // Without an '=' the count is npos, and substr then takes the whole text as the name.
        if (!NameOf(inner.substr(0, equals), tag)) {
            return false;
        }
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : Unquote(inner.substr(equals + 1));
        Open open{tag};
        switch (tag) {
            case Tag::Bold:
            case Tag::Italic:
                if (equals != std::string_view::npos) {
                    return false;
                }
                break;
            case Tag::Color:
                if (!RichText::ParseColor(value, open.color)) {
                    return false;
                }
                open.hasColor = true;
                break;
            case Tag::Size: {
                const auto [end, code] =
                    std::from_chars(value.data(), value.data() + value.size(), open.size);
                // The whole value must be a number in range, so "12px", "0" and an empty value
                // leave the tag literal.
                if (value.empty() || code != std::errc() || end != value.data() + value.size() ||
                    open.size < 1 || open.size > Font::kMaxPixelSize) {
                    return false;
                }
                break;
            }
            case Tag::Material:
                // A material tag needs a value, but the value is not kept and Style ignores the
                // entry; it is stacked so that its closing tag finds a partner.
                if (value.empty()) {
                    return false;
                }
                break;
        }
        // Reached after the checks above pass, so a refused tag leaves the stack as it was.
        stack.push_back(open);
        return true;
    }
};

}  // namespace

// Accepts #rgb, #rgba, #rrggbb, #rrggbbaa or a known name. A value starting with '#' never falls
// through to the names, and out is written only on success.
bool RichText::ParseColor(std::string_view value, Color& out) {
    if (!value.empty() && value.front() == '#') {
        std::string_view digits = value.substr(1);
        std::uint32_t v = 0;
        if (!ParseHex(digits, v)) {
            return false;
        }
        switch (digits.size()) {
            case 3:  // #rgb: each digit doubled
            case 4: {
                std::uint32_t wide = 0;
                for (std::size_t i = 0; i < digits.size(); ++i) {
                    // Takes the digits from left to right; multiplying by 0x11 doubles one. "#f80"
                    // becomes ff, 88, 00, and with full alpha added 0xff8800ff.
                    const std::uint32_t nibble = (v >> (4 * (digits.size() - 1 - i))) & 0xf;
                    wide = (wide << 8) | (nibble * 0x11);
                }
                out = FromRgba(digits.size() == 3 ? (wide << 8) | 0xff : wide);
                return true;
            }
            case 6:
                out = FromRgba((v << 8) | 0xff);
                return true;
            case 8:
                out = FromRgba(v);
                return true;
            default:
                return false;
        }
    }
    for (const NamedColor& named : kNamedColors) {
        if (named.name == value) {
            out = FromRgba(named.rgba);
            return true;
        }
    }
    return false;
}

std::u32string RichText::Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character.
        const int extra = b < 0x80           ? 0
                          : (b >> 5) == 0x6  ? 1
                          : (b >> 4) == 0xE  ? 2
                          : (b >> 3) == 0x1E ? 3
                                             : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The last byte needed must lie inside the text, so a sequence cut off at the end is
        // refused before it is read.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            ok = (c & 0xC0) == 0x80;
            // Each continuation byte adds six bits. For C3 A9 the lead gives 3, and (3 << 6) |
            // 0x29 is 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        // A bad sequence yields one replacement character and skips a single byte, so decoding
        // picks up again at the next valid lead byte.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::vector<StyledChar> RichText::Parse(std::string_view text, bool richText, int size, FontStyle style) {
    const std::u32string decoded = Decode(text);
    State state;
    state.baseSize = size;
    state.baseStyle = style;
    std::vector<StyledChar> out;
    out.reserve(decoded.size());
    std::string inner;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        std::size_t close = 0;
        if (richText && decoded[i] == U'<' && TagText(decoded, i, close, inner) && state.Apply(inner)) {
            // Jumps to the '>', and the loop's increment steps past it. "<b>hi</b>!" therefore
            // gives three characters: a bold h and i, and a "!" in the base style.
            i = close;
            continue;
        }
        out.push_back(state.Style(decoded[i]));
    }
    return out;
}

}  // namespace engine
