#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/GlyphAtlas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// Where a glyph is and how it sits on the line, in pixels at the size asked for: the pen stands on
// the baseline, y up. uv* are the glyph's corners in the font's atlas texture.
struct CharacterInfo {
    char32_t index = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    float advance = 0.0f;
    int minX = 0;  // left edge of the bitmap from the pen
    int maxX = 0;
    int minY = 0;  // bottom edge of the bitmap from the baseline
    int maxY = 0;
    glm::vec2 uvBottomLeft{0.0f};
    glm::vec2 uvTopRight{0.0f};
};

// A font file (TrueType, OpenType or a collection's first face) rasterised with FreeType into a
// glyph atlas on demand. Glyphs are kept per character, pixel size and style; bold and italic are
// synthesised from the regular outlines. A character the font lacks draws the font's missing-glyph
// box. Main thread only.
class Font final : public Asset {
  public:
    // The built-in font: "Fonts/wqy-microhei" of the built-in resources (a CJK-capable face).
    static constexpr std::string_view kBuiltinPath = "Fonts/wqy-microhei";
    static Font* builtin();

    // Null, with `error` set, for bytes FreeType cannot open as a scalable face.
    static std::unique_ptr<Font> FromBytes(std::string name, std::vector<std::uint8_t> bytes,
                                           std::string& error, int faceIndex = 0);
    ~Font() override;

    const std::string& familyName() const { return familyName_; }
    bool HasCharacter(char32_t code) const;

    // Rasterises what is missing of `text` at the size into the atlas (applying the atlas texture).
    // Sizes are clamped to 1..kMaxPixelSize.
    void RequestCharactersInTexture(std::u32string_view text, int size, FontStyle style = FontStyle::Normal);
    // The glyph's place (rasterising it when missing). False for control characters.
    bool GetCharacterInfo(char32_t code, CharacterInfo& info, int size, FontStyle style = FontStyle::Normal);

    // The pen advance of a character in pixels, without rasterising it (0 for control characters).
    float Advance(char32_t code, int size, FontStyle style = FontStyle::Normal);

    // Line metrics at a pixel size: distance from baseline up to the tallest glyph top, down to the
    // lowest bottom (positive), and baseline to baseline.
    float Ascent(int size);
    float Descent(int size);
    float LineHeight(int size);

    Texture2D* texture() const { return atlas_.texture(); }
    // Moves on whenever glyph texture coordinates handed out before are no longer valid.
    std::uint64_t atlasGeneration() const { return atlas_.generation(); }

    // Called with the font after its atlas was rebuilt (cleared or grown): text built from it must
    // be rebuilt. Returns an id for RemoveTextureRebuiltListener.
    static int AddTextureRebuiltListener(std::function<void(Font*)> listener);
    static void RemoveTextureRebuiltListener(int id);

    static constexpr int kMaxPixelSize = 512;

  private:
    struct Face;
    struct Metrics {
        float ascent = 0.0f;
        float descent = 0.0f;
        float lineHeight = 0.0f;
    };

    Font(std::string name, std::vector<std::uint8_t> bytes);
    bool Rasterise(char32_t code, int size, FontStyle style, CharacterInfo& info);
    bool SelectSize(int size);
    bool LoadOutline(char32_t code, int size, FontStyle style);
    const Metrics& MetricsAt(int size);
    void FillUv(CharacterInfo& info) const;
    void NotifyRebuilt();

    std::vector<std::uint8_t> bytes_;  // FreeType reads the face from these for its whole life
    std::unique_ptr<Face> face_;
    std::string familyName_;
    GlyphAtlas atlas_;
    struct Packed {
        CharacterInfo info;
        GlyphAtlas::Place place;
        int width = 0;
        int height = 0;
    };
    std::unordered_map<std::uint64_t, Packed> glyphs_;
    std::unordered_map<std::uint64_t, float> advances_;
    std::unordered_map<int, Metrics> metrics_;
    int selectedSize_ = 0;
};

}  // namespace engine
