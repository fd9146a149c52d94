/*
 * Turns font bytes into line metrics, advances and atlas glyphs on demand. A glyph request looks
 * in glyphs_ first; on a miss the size is selected, the outline is loaded and styled in the face's
 * one glyph slot, rendered, packed into atlas_ and cached, and its texture coordinates are worked
 * out last from the atlas's present size. Advances and metrics stop before rendering and have
 * caches of their own. Since the next load overwrites the slot, results are read out of it at
 * once. A request that moves the atlas generation ends by telling the process-wide listeners.
 */
#include "engine/assets/Font.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {
namespace {

// Started on the first call. A failure is remembered as well: later calls get the same null
// without another try.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            Log::Error("Font: FreeType could not be initialised");
            return static_cast<FT_Library>(nullptr);
        }
        return made;
    }();
    return library;
}

// Packs the three values into separate bits: the code in bits 0 to 20 (enough for 0x10FFFF), the
// size from bit 21, the style from bit 40. 'A' (65) at size 16 in Bold is 65 + 16 * 2^21 + 2^40.
// Callers clamp the size first, so it stays clear of the style bits.
std::uint64_t GlyphKey(char32_t code, int size, FontStyle style) {
    return static_cast<std::uint64_t>(code) | (static_cast<std::uint64_t>(size) << 21) |
           (static_cast<std::uint64_t>(style) << 40);
}

// FreeType measures in 1/64 pixel, so 736 becomes 11.5.
float FromFixed(FT_Pos value) {
    return static_cast<float>(value) / 64.0f;
}

// Shared by all fonts and built on first use, so listeners can be added during static
// initialisation. The map is ordered by id, which makes listeners run in the order they were
// added.
std::map<int, std::function<void(Font*)>>& Listeners() {
    static std::map<int, std::function<void(Font*)>> listeners;
    return listeners;
}

}  // namespace

// Closes the face when the font goes. A face that failed to open is null and is skipped.
struct Font::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

// The name is copied to the base because the atlas name still needs it. bytes_ is declared before
// face_, so it is destroyed after it and the face is closed while its data still exists.
Font::Font(std::string name, std::vector<std::uint8_t> bytes)
    : Asset(AssetType::Font, name),
      bytes_(std::move(bytes)),
      face_(std::make_unique<Face>()),
      atlas_("Font Texture " + name) {}

// Defined here because unique_ptr can only delete Face where that type is complete.
Font::~Font() = default;

std::unique_ptr<Font> Font::FromBytes(std::string name, std::vector<std::uint8_t> bytes, std::string& error,
                                      int faceIndex) {
    FT_Library library = Library();
    if (!library) {
        error = "FreeType is unavailable";
        return nullptr;
    }
    // The bytes move into the font before the face is opened, so FreeType points at the buffer the
    // font keeps, not at the parameter.
    std::unique_ptr<Font> font(new Font(std::move(name), std::move(bytes)));
    const FT_Error code =
        FT_New_Memory_Face(library, font->bytes_.data(), static_cast<FT_Long>(font->bytes_.size()), faceIndex,
                           &font->face_->face);
    if (code != 0) {
        font->face_->face = nullptr;
        error = Concat("not a font file FreeType can read (error ", code, ")");
        return nullptr;
    }
    FT_Face face = font->face_->face;
    if (!FT_IS_SCALABLE(face)) {
        error = "the font has no scalable outlines (bitmap-only fonts are not supported)";
        return nullptr;
    }
    if (face->charmap == nullptr) {
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    }
    font->familyName_ = face->family_name ? face->family_name : font->name();
    return font;
}

Font* Font::builtin() {
    return Resources::Load<Font>(kBuiltinPath, AssetType::Font);
}

bool Font::HasCharacter(char32_t code) const {
    return FT_Get_Char_Index(face_->face, code) != 0;
}

// selectedSize_ starts at 0, which no clamped size equals, so the first call does reach FreeType.
// It changes only on success.
bool Font::SelectSize(int size) {
    if (selectedSize_ == size) {
        return true;
    }
    if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(size)) != 0) {
        return false;
    }
    selectedSize_ = size;
    return true;
}

// Results are cached per clamped size, zeros included when the size cannot be set. The reference
// stays valid as more sizes are added, since unordered_map does not move its elements.
const Font::Metrics& Font::MetricsAt(int size) {
    size = std::clamp(size, 1, kMaxPixelSize);
    auto found = metrics_.find(size);
    if (found != metrics_.end()) {
        return found->second;
    }
    Metrics m;
    if (SelectSize(size)) {
        const FT_Size_Metrics& sm = face_->face->size->metrics;
        m.ascent = FromFixed(sm.ascender);
        // FreeType's descender is negative below the baseline: -256 becomes a descent of 4.
        m.descent = -FromFixed(sm.descender);
        // Keeps lines from overlapping: a height of 17 with ascent 15 and descent 4 gives 19.
        m.lineHeight = std::max(FromFixed(sm.height), m.ascent + m.descent);
    }
    return metrics_.emplace(size, m).first->second;
}

float Font::Ascent(int size) {
    return MetricsAt(size).ascent;
}
float Font::Descent(int size) {
    return MetricsAt(size).descent;
}
float Font::LineHeight(int size) {
    return MetricsAt(size).lineHeight;
}

// Loads the glyph's outline into the face's slot, styled; the advance is final after this.
bool Font::LoadOutline(char32_t code, int size, FontStyle style) {
    FT_Face face = face_->face;
    if (!SelectSize(size)) {
        return false;
    }
    const FT_UInt index = FT_Get_Char_Index(face, code);  // 0: the missing-glyph box
    // Embedded bitmaps are ignored so that the slot holds an outline, which the styling below
    // reshapes.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) {
        FT_GlyphSlot_Embolden(slot);
    }
    if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) {
        FT_GlyphSlot_Oblique(slot);
    }
    return true;
}

// Tries the rasterised glyphs, then the advances measured before, and only then loads the outline.
// A failed load is cached as 0. advances_ outlives an atlas clear because an advance does not
// depend on the atlas.
float Font::Advance(char32_t code, int size, FontStyle style) {
    if (code < 0x20 || code == 0x7F) {
        return 0.0f;
    }
    size = std::clamp(size, 1, kMaxPixelSize);
    const std::uint64_t key = GlyphKey(code, size, style);
    if (auto found = glyphs_.find(key); found != glyphs_.end()) {
        return found->second.info.advance;
    }
    if (auto found = advances_.find(key); found != advances_.end()) {
        return found->second;
    }
    const float advance = LoadOutline(code, size, style) ? FromFixed(face_->face->glyph->advance.x) : 0.0f;
    advances_.emplace(key, advance);
    return advance;
}

bool Font::Rasterise(char32_t code, int size, FontStyle style, CharacterInfo& info) {
    if (!LoadOutline(code, size, style)) {
        return false;
    }
    FT_GlyphSlot slot = face_->face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    const int pitch = std::abs(bitmap.pitch);
    std::span<const std::uint8_t> coverage;
    // A blank glyph such as a space has no pixels and leaves the span empty, yet it is still
    // packed and cached so that later requests find it.
    if (width > 0 && height > 0) {
        coverage = std::span<const std::uint8_t>(bitmap.buffer, static_cast<std::size_t>(pitch) * height);
    }
    GlyphAtlas::Place place;
    if (!atlas_.Add(width, height, coverage, pitch, place)) {
        // The largest atlas is full: start again with only what is asked for from now on.
        glyphs_.clear();
        // Clearing moves the generation on, which GetCharacterInfo notices and reports to the
        // listeners.
        atlas_.Clear();
        if (!atlas_.Add(width, height, coverage, pitch, place)) {
            return false;
        }
    }
    info.index = code;
    info.size = size;
    info.style = style;
    info.advance = FromFixed(slot->advance.x);
    info.minX = slot->bitmap_left;
    info.maxX = slot->bitmap_left + width;
    info.maxY = slot->bitmap_top;
    // With the top at 12 and a height of 15, minY is -3: the glyph reaches three pixels below the
    // baseline.
    info.minY = slot->bitmap_top - height;
    glyphs_[GlyphKey(code, size, style)] = Packed{info, place, width, height};
    atlas_.texture()->Apply();
    return true;
}

// The glyph must be in glyphs_ already, or at() throws. Coordinates are computed per request
// because growth changes the divisor: x 128 is 0.25 in an atlas 512 wide and 0.125 at 1024.
void Font::FillUv(CharacterInfo& info) const {
    const auto& packed = glyphs_.at(GlyphKey(info.index, info.size, info.style));
    const float w = static_cast<float>(atlas_.width());
    const float h = static_cast<float>(atlas_.height());
    info.uvBottomLeft = {static_cast<float>(packed.place.x) / w, static_cast<float>(packed.place.y) / h};
    info.uvTopRight = {static_cast<float>(packed.place.x + packed.width) / w,
                       static_cast<float>(packed.place.y + packed.height) / h};
}

bool Font::GetCharacterInfo(char32_t code, CharacterInfo& info, int size, FontStyle style) {
    if (code < 0x20 || code == 0x7F) {
        return false;
    }
    size = std::clamp(size, 1, kMaxPixelSize);
    // Read before rasterising, which may grow or clear the atlas.
    const std::uint64_t generation = atlas_.generation();
    if (auto found = glyphs_.find(GlyphKey(code, size, style)); found != glyphs_.end()) {
        info = found->second.info;
    } else if (!Rasterise(code, size, style, info)) {
        return false;
    }
    FillUv(info);
    // Listeners run last, when the glyph is cached and info is filled, so one that asks this font
    // for glyphs meets finished state.
    if (atlas_.generation() != generation) {
        NotifyRebuilt();
    }
    return true;
}

void Font::RequestCharactersInTexture(std::u32string_view text, int size, FontStyle style) {
    CharacterInfo info;
    for (char32_t code : text) {
        GetCharacterInfo(code, info, size, style);
    }
}

void Font::NotifyRebuilt() {
    // Copied: a listener may add or remove listeners.
    const auto listeners = Listeners();
    // A listener removed during the round is still called from the copy; one added waits for the
    // next rebuild.
    for (const auto& [id, listener] : listeners) {
        listener(this);
    }
}

int Font::AddTextureRebuiltListener(std::function<void(Font*)> listener) {
    static int nextId = 0;
    Listeners().emplace(++nextId, std::move(listener));
    return nextId;
}

void Font::RemoveTextureRebuiltListener(int id) {
    Listeners().erase(id);
}

}  // namespace engine
