#include "engine/ui/Text.h"

#include <algorithm>

namespace engine {

void Text::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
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
        Changed();
    }
}
void Text::SetFontSize(int size) {
    size = std::clamp(size, 0, 300);
    if (settings_.fontSize != size) {
        settings_.fontSize = size;
        Changed();
    }
}
void Text::SetFontStyle(FontStyle style) {
    if (fontStyle_ != style) {
        fontStyle_ = style;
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

float Text::preferredWidth() const {
    return TextGenerator::PreferredWidth(text_, settings_);
}

float Text::preferredHeight() const {
    return TextGenerator::PreferredHeight(text_, settings_, GetPixelAdjustedRect().width);
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    glyphs_.clear();
    for (const GlyphBox& glyph : TextGenerator::Layout(text_, settings_, GetPixelAdjustedRect())) {
        vh.AddRect(glyph.box.min(), glyph.box.max(), color_, glm::vec2(0.0f), glm::vec2(1.0f));
        glyphs_.push_back(glyph.code);
    }
}

}  // namespace engine
