#pragma once

// Sprite.h reads its texture inline, so Texture2D must be complete first.
#include "engine/assets/Texture2D.h"

#include "engine/assets/Sprite.h"
#include "engine/reflect/AssetRef.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

// Draws a sprite (or plain colour without one) in its rect.
//
//   Simple  the sprite stretched over the rect (preserveAspect fits it inside, keeping its ratio)
//   Sliced  nine-slice: the sprite's borders keep their size, the middle stretches (fillCenter)
//   Tiled   the sprite repeated at its own size from the lower-left corner (a sprite with borders
//           draws sliced)
//   Filled  a part of the sprite, fillAmount 0..1: Horizontal (origin 0 left, 1 right), Vertical
//           (0 bottom, 1 top), Radial90 (centred on corner 0 bottom-left, 1 top-left, 2 top-right,
//           3 bottom-right), Radial180 (centred on edge 0 bottom, 1 left, 2 top, 3 right), Radial360
//           (centred, starting 0 bottom, 1 right, 2 top, 3 left); fillClockwise picks the direction
//
// Sprite pixels map to canvas units by sprite.pixelsPerUnit / canvas.referencePixelsPerUnit
// (× pixelsPerUnitMultiplier). With alphaHitTestMinimumThreshold above 0, pointer hits on texels
// whose alpha is below it pass through.
class Image : public MaskableGraphic, public ILayoutElement {
    ENGINE_COMPONENT(Image)

  public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    Image() = default;

    // The sprite set, resolving spriteRef on first use.
    Sprite* sprite() const;
    void SetSprite(Sprite* sprite);
    const AssetRef& spriteRef() const { return spriteRef_; }
    void SetSpriteRef(const AssetRef& ref);
    // Drawn instead of sprite while set (not saved).
    Sprite* overrideSprite() const;
    void SetOverrideSprite(Sprite* sprite);
    // overrideSprite, else sprite.
    Sprite* activeSprite() const;

    Type type() const { return type_; }
    void SetType(Type type);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool value);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    // Clamped to 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void SetPixelsPerUnitMultiplier(float value);
    float alphaHitTestMinimumThreshold = 0.0f;

    float pixelsPerUnit() const;
    bool hasBorder() const;
    Object* mainTexture() const override;

    // Simple and Filled images take the sprite's size in canvas units (anchors collapse to
    // anchorMin); other types keep their size.
    void SetNativeSize() override;
    bool Raycast(glm::vec2 screenPoint, const Component* eventCamera) const override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return 0; }

  protected:
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    void Changed();

    mutable WeakRef<Sprite> sprite_;
    AssetRef spriteRef_;
    mutable bool spriteResolved_ = true;
    WeakRef<Sprite> overrideSprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    int fillOrigin_ = 0;
    float pixelsPerUnitMultiplier_ = 1.0f;
};

// The geometry of an image, apart from the component so it reads (and tests) on its own.
namespace image_mesh {

struct Source {
    Rect rect;              // where to draw, local space
    glm::vec2 uvMin{0.0f};  // the sprite's outer uv
    glm::vec2 uvMax{1.0f};
    glm::vec4 border{0.0f};    // l, b, r, t in canvas units
    glm::vec4 uvBorder{0.0f};  // the same in uv units
    glm::vec2 tileSize{0.0f};  // one repeat, canvas units
    Color color = Color::white();
};

void Simple(const Source& s, VertexHelper& vh);
void Sliced(const Source& s, bool fillCenter, VertexHelper& vh);
void Tiled(const Source& s, VertexHelper& vh);
void Filled(const Source& s, Image::FillMethod method, float amount, int origin, bool clockwise,
            VertexHelper& vh);
// rect shrunk to keep the aspect ratio of size, placed by pivot.
Rect PreserveAspect(const Rect& rect, glm::vec2 size, glm::vec2 pivot);

}  // namespace image_mesh

}  // namespace engine
