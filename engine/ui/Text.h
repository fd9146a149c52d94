#pragma once

#include "engine/assets/Font.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/TextGenerator.h"

#include <string>
#include <vector>

namespace engine {

// A text label drawn from its font's glyph atlas (see TextGenerator for the layout rules). The
// font is named as templates store it: a Font asset in the built-in resources or a loaded bundle;
// the default name "Arial" (or an empty one, or a name that resolves to nothing) is the built-in
// CJK font. Rich-text colours replace the label's colour for their characters; the renderer tint
// (cross-fades) and canvas-group alpha still apply to every character.
class Text final : public MaskableGraphic, public ILayoutElement {
    ENGINE_COMPONENT(Text)

  public:
    using FontStyle = engine::FontStyle;

    Text() = default;

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    // The font by name.
    const std::string& font() const { return font_; }
    void SetFont(std::string font);
    // The font drawn with (resolving the name on first use); null only when even the built-in font
    // is missing, and the label then draws the fixed metric's boxes untextured.
    Font* fontAsset() const;
    void SetFontAsset(Font* font);
    int fontSize() const { return settings_.fontSize; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return settings_.fontStyle; }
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
    bool resizeTextForBestFit() const { return settings_.resizeTextForBestFit; }
    void SetResizeTextForBestFit(bool value);
    int resizeTextMinSize() const { return settings_.resizeTextMinSize; }
    void SetResizeTextMinSize(int size);
    int resizeTextMaxSize() const { return settings_.resizeTextMaxSize; }
    void SetResizeTextMaxSize(int size);
    // The settings as the generator gets them for the current rect and canvas.
    TextSettings GenerationSettings() const;

    // Characters of the quads of the last mesh, in order, and the size it used (best fit).
    const std::vector<char32_t>& glyphs() const { return glyphs_; }
    int fontSizeUsedForBestFit() const { return sizeUsed_; }

    Object* mainTexture() const override;
    bool DrawsText() const override { return true; }

    // Rebuilds the mesh after the font's atlas moved its glyphs.
    void FontTextureChanged();
    // Rebuilds the labels below a root canvas whose scale factor changed.
    static void CanvasScaleChanged(const Canvas& canvas);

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
    void OnEnable() override;
    void OnDisable() override;
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    void Changed();

    std::string text_;
    std::string font_ = "Arial";
    mutable WeakRef<Font> fontAsset_;
    mutable bool fontResolved_ = false;
    TextSettings settings_;
    std::vector<char32_t> glyphs_;
    int sizeUsed_ = 0;
};

}  // namespace engine
