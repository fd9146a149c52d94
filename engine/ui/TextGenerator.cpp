#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr std::array<std::string_view, 5> kPairedTags = {"b", "i", "color", "size", "material"};

// Length of a recognised tag starting at text[i] == '<', or 0.
std::size_t TagLength(const std::u32string& text, std::size_t i) {
    const std::size_t close = text.find(U'>', i);
    if (close == std::u32string::npos) {
        return 0;
    }
    std::string inner;
    for (std::size_t k = i + 1; k < close; ++k) {
        if (text[k] > 0x7F) {
            return 0;
        }
        inner.push_back(static_cast<char>(text[k]));
    }
    std::string_view name(inner);
    if (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    } else if (name.rfind("quad", 0) == 0) {
        return close - i + 1;
    }
    const std::size_t cut = name.find('=');
    const std::string_view base = name.substr(0, cut);
    for (std::string_view tag : kPairedTags) {
        if (base == tag &&
            (cut != std::string_view::npos || tag == "b" || tag == "i" || inner.front() == '/')) {
            return close - i + 1;
        }
    }
    return 0;
}

struct Token {
    std::u32string glyphs;
    float width = 0.0f;
    bool space = false;
};

std::vector<Token> Tokens(const std::u32string& paragraph, int fontSize) {
    std::vector<Token> tokens;
    for (char32_t c : paragraph) {
        const bool space = c == U' ' || c == U'\t';
        const bool wide = TextGenerator::IsWide(c);
        if (space || wide || tokens.empty() || tokens.back().space ||
            TextGenerator::IsWide(tokens.back().glyphs.back())) {
            tokens.push_back(Token{});
            tokens.back().space = space;
        }
        tokens.back().glyphs.push_back(c);
        tokens.back().width += TextGenerator::Advance(c, fontSize);
    }
    return tokens;
}

void Wrap(const std::u32string& paragraph, int fontSize, float width, std::vector<TextLine>& out) {
    TextLine line;
    float trailing = 0.0f;  // width of spaces at the end of `line`
    bool broke = false;
    auto flush = [&] {
        out.push_back(line);
        broke = true;
        line = TextLine();
        trailing = 0.0f;
    };
    for (const Token& token : Tokens(paragraph, fontSize)) {
        if (token.space) {
            if (line.glyphs.empty() && broke) {
                continue;  // a wrapped line does not start with the space it broke at
            }
            line.glyphs += token.glyphs;
            trailing += token.width;
            continue;
        }
        if (width > 0.0f && !line.glyphs.empty() && line.width + trailing + token.width > width) {
            flush();
        }
        if (width > 0.0f && token.width > width) {
            // A word longer than the line breaks between characters.
            for (char32_t c : token.glyphs) {
                const float a = TextGenerator::Advance(c, fontSize);
                if (!line.glyphs.empty() && line.width + trailing + a > width) {
                    flush();
                }
                line.glyphs.push_back(c);
                line.width += trailing + a;
                trailing = 0.0f;
            }
            continue;
        }
        line.glyphs += token.glyphs;
        line.width += trailing + token.width;
        trailing = 0.0f;
    }
    out.push_back(line);
}

}  // namespace

bool TextGenerator::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

float TextGenerator::Advance(char32_t c, int fontSize) {
    if (c < 0x20 || c == 0x7F) {
        return 0.0f;
    }
    return static_cast<float>(fontSize) * (IsWide(c) ? 1.0f : 0.5f);
}

float TextGenerator::LineHeight(const TextSettings& s) {
    return static_cast<float>(s.fontSize) * s.lineSpacing;
}

std::u32string TextGenerator::Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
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

std::u32string TextGenerator::VisibleText(std::string_view text, bool richText) {
    const std::u32string decoded = Decode(text);
    if (!richText) {
        return decoded;
    }
    std::u32string out;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == U'<') {
            if (const std::size_t length = TagLength(decoded, i)) {
                i += length - 1;
                continue;
            }
        }
        out.push_back(decoded[i]);
    }
    return out;
}

std::vector<TextLine> TextGenerator::Lines(std::string_view text, const TextSettings& settings,
                                           float wrapWidth) {
    std::vector<TextLine> lines;
    const std::u32string visible = VisibleText(text, settings.richText);
    if (visible.empty()) {
        return lines;
    }
    const float width = settings.horizontalOverflow == HorizontalWrapMode::Wrap ? wrapWidth : 0.0f;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = visible.find(U'\n', start);
        Wrap(visible.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start),
             settings.fontSize, width, lines);
        if (end == std::u32string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

float TextGenerator::PreferredWidth(std::string_view text, const TextSettings& settings) {
    float width = 0.0f;
    for (const TextLine& line : Lines(text, settings, 0.0f)) {
        width = std::max(width, line.width);
    }
    return width;
}

float TextGenerator::PreferredHeight(std::string_view text, const TextSettings& settings, float width) {
    return static_cast<float>(Lines(text, settings, width).size()) * LineHeight(settings);
}

std::vector<GlyphBox> TextGenerator::Layout(std::string_view text, const TextSettings& settings,
                                            const Rect& rect) {
    std::vector<GlyphBox> boxes;
    std::vector<TextLine> lines = Lines(text, settings, rect.width);
    const float lineHeight = LineHeight(settings);
    if (settings.verticalOverflow == VerticalWrapMode::Truncate && lineHeight > 0.0f) {
        const auto fit =
            static_cast<std::size_t>(std::max(0.0f, std::floor(rect.height / lineHeight + 1e-4f)));
        lines.resize(std::min(lines.size(), fit));
    }
    const int column = static_cast<int>(settings.alignment) % 3;
    const int row = static_cast<int>(settings.alignment) / 3;
    const float total = static_cast<float>(lines.size()) * lineHeight;
    const float top = rect.yMax() - (rect.height - total) * (row * 0.5f);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        float x = rect.xMin() + (rect.width - line.width) * (column * 0.5f);
        const float yTop = top - static_cast<float>(i) * lineHeight;
        for (char32_t c : line.glyphs) {
            const float advance = Advance(c, settings.fontSize);
            if (c != U' ' && c != U'\t' && advance > 0.0f) {
                boxes.push_back({c, Rect(x, yTop - lineHeight, advance, lineHeight)});
            }
            x += advance;
        }
    }
    return boxes;
}

}  // namespace engine
