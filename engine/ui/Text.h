#pragma once

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/TextGenerator.h"

#include <string>
#include <vector>

namespace engine {

// A text label. Sizes follow TextGenerator's deterministic metric (see there); the mesh is one quad
// per visible character cell, and glyphs() says which character each quad shows, for a renderer
// that draws glyphs into the cells.
class Text final : public MaskableGraphic, public ILayoutElement {
    ENGINE_COMPONENT(Text)

  public:
    enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

    Text() = default;

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    // The font by name (the software renderer has one built-in face; the name is kept for content).
    const std::string& font() const { return font_; }
    void SetFont(std::string font);
    int fontSize() const { return settings_.fontSize; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    float lineSpacing() const { return settings_.lineSpacing; }
    void SetLineSpacing(float spacing);
    bool supportRichText() const { return settings_.richText; }
    void SetSupportRichText(bool value);
    TextAnchor alignment() const { return settings_.alignment; }
    void SetAlignment(TextAnchor anchor);
    HorizontalWrapMode horizontalOverflow() const { return settings_.horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return settings_.verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    const TextSettings& settings() const { return settings_; }

    // Characters of the quads of the last mesh, in order.
    const std::vector<char32_t>& glyphs() const { return glyphs_; }

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0.0f; }
    // The widest line, unwrapped.
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    // The lines, wrapped at the current width, × the line height.
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return 0; }

  protected:
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    void Changed();

    std::string text_;
    std::string font_ = "Arial";
    FontStyle fontStyle_ = FontStyle::Normal;
    TextSettings settings_;
    std::vector<char32_t> glyphs_;
};

}  // namespace engine
