/*
 * Joins a text label to the text generator: setters store values and mark the mesh and layout
 * dirty, and the mesh callback later asks TextGenerator for placed glyphs and adds one quad for
 * each. Enabled labels sit in one process-wide list, through which a rebuilt font atlas or a
 * changed canvas scale reaches them. The font is held both as a name and as a lazily resolved weak
 * reference, and its two setters have to keep these in step.
 */
#include "engine/ui/Text.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiAssets.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// The names that mean the built-in font (what content made for other engines often says).
bool IsBuiltinName(const std::string& name) {
    // The match is exact and case-sensitive, so "arial" is looked up as an asset. A listed name
    // skips that lookup and leaves the reference empty, which fontAsset() turns into the built-in
    // font.
    static constexpr std::array<std::string_view, 4> kNames = {"", "Arial", "Arial.ttf", "wqy-microhei"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Enabled labels, told when a font's atlas is rebuilt.
std::vector<Text*>& Tracked() {
    // Built on first use, so it does not depend on the order in which statics are initialised. The
    // pointers are not owned: OnEnable adds them and OnDisable takes them out, so a label has to
    // be disabled before it is destroyed.
    static std::vector<Text*> texts;
    return texts;
}

// Registers with Font once, however many labels are enabled; a second listener would walk the
// labels twice for each rebuild.
void EnsureRebuildListener() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    Font::AddTextureRebuiltListener([](Font* font) {
        // Iterates over a copy, so that a label enabled or disabled during the loop does not
        // invalidate the iterators.
        const std::vector<Text*> texts = Tracked();
        for (Text* text : texts) {
            if (text->fontAsset() == font) {
                text->FontTextureChanged();
            }
        }
    });
}

}  // namespace

void Text::OnEnable() {
    MaskableGraphic::OnEnable();
    EnsureRebuildListener();
    Tracked().push_back(this);
}

void Text::OnDisable() {
    // Reverse order of OnEnable: the label is in the list only while its base class is enabled.
    std::erase(Tracked(), this);
    MaskableGraphic::OnDisable();
}

// Marks the layout too, because the settings that come through here can alter the preferred size
// as well as the quads.
void Text::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::FontTextureChanged() {
    // Moved glyphs change texture coordinates but not the label's size, so the layout is left
    // alone.
    SetVerticesDirty();
}

void Text::CanvasScaleChanged(const Canvas& root) {
    const std::vector<Text*> texts = Tracked();
    for (Text* text : texts) {
        // Compares root canvases, so labels under a nested canvas are found too. They need new
        // quads because GenerationSettings() feeds the scale into glyph sizes and pixel snapping.
        if (const Canvas* c = text->canvas(); c && c->rootCanvas() == &root) {
            text->SetVerticesDirty();
        }
    }
}

void Text::SetText(std::string text) {
    if (text_ != text) {
        text_ = std::move(text);
        Changed();
    }
}

void Text::SetFont(std::string font) {
    if (font_ != font) {
        font_ = std::move(font);
        // Forgets the old asset and lets the next fontAsset() call look up the new name. Without
        // clearing the flag the label would go on to the built-in font.
        fontAsset_.Reset();
        fontResolved_ = false;
        Changed();
        // The texture comes from the font, so another font also means another material.
        SetMaterialDirty();
    }
}

Font* Text::fontAsset() const {
    if (!fontResolved_) {
        // Set before the lookup and kept when it finds nothing, so a name that fails is not looked
        // up again on each call.
        fontResolved_ = true;
        if (!IsBuiltinName(font_)) {
            fontAsset_ = UiAssets::Resolve<Font>(AssetRef{font_}, AssetType::Font);
        }
    }
    if (Font* font = fontAsset_.Get()) {
        return font;
    }
    return Font::builtin();
}

void Text::SetFontAsset(Font* font) {
    // Sets the flag as well, so that fontAsset() keeps this pointer instead of looking up the
    // name. Null stores an empty name and so selects the built-in font. There is no equality test:
    // each call dirties the label.
    fontAsset_ = font;
    fontResolved_ = true;
    font_ = font ? font->name() : std::string();
    Changed();
    SetMaterialDirty();
}

Object* Text::mainTexture() const {
    Font* font = fontAsset();
    return font ? font->texture() : nullptr;
}

void Text::SetFontSize(int size) {
    // Clamped before the comparison, so asking for 500 on a label already at 300 changes nothing.
    size = std::clamp(size, 0, 300);
    if (settings_.fontSize != size) {
        settings_.fontSize = size;
        Changed();
    }
}
void Text::SetFontStyle(FontStyle style) {
    if (settings_.fontStyle != style) {
        settings_.fontStyle = style;
        Changed();
    }
}
void Text::SetLineSpacing(float spacing) {
    if (settings_.lineSpacing != spacing) {
        settings_.lineSpacing = spacing;
        Changed();
    }
}
void Text::SetSupportRichText(bool value) {
    if (settings_.richText != value) {
        settings_.richText = value;
        Changed();
    }
}
void Text::SetAlignment(TextAnchor anchor) {
    if (settings_.alignment != anchor) {
        settings_.alignment = anchor;
        Changed();
    }
}
void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
    if (settings_.horizontalOverflow != mode) {
        settings_.horizontalOverflow = mode;
        Changed();
    }
}
void Text::SetVerticalOverflow(VerticalWrapMode mode) {
    if (settings_.verticalOverflow != mode) {
        settings_.verticalOverflow = mode;
        Changed();
    }
}
void Text::SetResizeTextForBestFit(bool value) {
    if (settings_.resizeTextForBestFit != value) {
        settings_.resizeTextForBestFit = value;
        Changed();
    }
}
void Text::SetResizeTextMinSize(int size) {
    // Not checked against the maximum, so the two limits can be set in either order; BestFitSize
    // copes with a minimum above the maximum.
    size = std::clamp(size, 0, 300);
    if (settings_.resizeTextMinSize != size) {
        settings_.resizeTextMinSize = size;
        Changed();
    }
}
void Text::SetResizeTextMaxSize(int size) {
    size = std::clamp(size, 0, 300);
    if (settings_.resizeTextMaxSize != size) {
        settings_.resizeTextMaxSize = size;
        Changed();
    }
}

TextSettings Text::GenerationSettings() const {
    // Font, colour, scale and pixel origin are filled into a copy because they depend on the
    // moment of the call; settings_ does not hold their current values.
    TextSettings s = settings_;
    s.font = fontAsset();
    s.color = color_;
    const Canvas* c = canvas();
    s.scaleFactor = c ? c->scaleFactor() : 1.0f;
    // On an overlay canvas world space is screen pixels: snap glyphs to them from where the rect's
    // origin lands.
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay && node()) {
        const glm::vec4 origin = transform()->localToWorldMatrix() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        // Turns pixels into rect units: an origin at 100.5 pixels with scale 2 gives 50.25. Snap
        // adds this to a coordinate before it multiplies by the scale.
        s.pixelOrigin = glm::vec2(origin) / s.scaleFactor;
    }
    return s;
}

float Text::preferredWidth() const {
    // Laid out anew on each call; nothing is cached.
    return TextGenerator::PreferredWidth(text_, GenerationSettings());
}

float Text::preferredHeight() const {
    // Depends on the current width, so widths have to be settled before heights are read.
    return TextGenerator::PreferredHeight(text_, GenerationSettings(), GetPixelAdjustedRect().width);
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    // Refilled in step with the quads, so entry i belongs to quad i. Spaces get no quad: "a b"
    // leaves two entries.
    glyphs_.clear();
    const TextLayout layout = TextGenerator::Generate(text_, GenerationSettings(), GetPixelAdjustedRect());
    sizeUsed_ = layout.fontSize;
    for (const TextGlyph& glyph : layout.glyphs) {
        vh.AddRect(glyph.box.min(), glyph.box.max(), glyph.color, glyph.uvMin, glyph.uvMax);
        glyphs_.push_back(glyph.code);
    }
}

}  // namespace engine

TV_REFLECT(engine::Text, "Text", engine::MaskableGraphic) {
    // The last two properties have a getter only, because they are computed from the text and
    // settings.
    type.Enum<Text::FontStyle>("FontStyle", {{"Normal", Text::FontStyle::Normal},
                                             {"Bold", Text::FontStyle::Bold},
                                             {"Italic", Text::FontStyle::Italic},
                                             {"BoldAndItalic", Text::FontStyle::BoldAndItalic}})
        .Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                         {"UpperCenter", TextAnchor::UpperCenter},
                                         {"UpperRight", TextAnchor::UpperRight},
                                         {"MiddleLeft", TextAnchor::MiddleLeft},
                                         {"MiddleCenter", TextAnchor::MiddleCenter},
                                         {"MiddleRight", TextAnchor::MiddleRight},
                                         {"LowerLeft", TextAnchor::LowerLeft},
                                         {"LowerCenter", TextAnchor::LowerCenter},
                                         {"LowerRight", TextAnchor::LowerRight}})
        .Enum<HorizontalWrapMode>("HorizontalWrapMode", {{"Wrap", HorizontalWrapMode::Wrap},
                                                         {"Overflow", HorizontalWrapMode::Overflow}})
        .Enum<VerticalWrapMode>("VerticalWrapMode", {{"Truncate", VerticalWrapMode::Truncate},
                                                     {"Overflow", VerticalWrapMode::Overflow}})
        .Property("text", &Text::text, &Text::SetText)
        .Property("font", &Text::font, &Text::SetFont)
        .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle)
        .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing)
        .Property("supportRichText", &Text::supportRichText, &Text::SetSupportRichText)
        .Property("alignment", &Text::alignment, &Text::SetAlignment)
        .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow)
        .Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow)
        .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit)
        .Property("resizeTextMinSize", &Text::resizeTextMinSize, &Text::SetResizeTextMinSize)
        .Property("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize)
        .Property("preferredWidth", [](const Text& t) { return t.preferredWidth(); })
        .Property("preferredHeight", [](const Text& t) { return t.preferredHeight(); });
}
