/*
 * Draws a sprite, or a plain coloured shape when there is none, as a simple, sliced, tiled or
 * filled mesh. The sprite comes from an override if one is set, otherwise from a direct pointer or
 * an asset reference resolved on first use. Setters mark only what they affect: those that can
 * alter the preferred size dirty everything, the rest just the vertices. OnPopulateMesh gathers
 * rect, colour, texture coordinates and borders into one source and hands it to the image_mesh
 * builder for the type. Sizes in sprite pixels are divided by pixelsPerUnit throughout to become
 * canvas units.
 */
#include "engine/ui/Image.h"

#include "engine/assets/Texture2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiAssets.h"

#include <algorithm>

namespace engine {

// The flag is set before the lookup, so a reference that resolves to nothing is not tried again
// until a new sprite or reference is set.
Sprite* Image::sprite() const {
    if (!spriteResolved_) {
        spriteResolved_ = true;
        sprite_ = UiAssets::Resolve<Sprite>(spriteRef_, AssetType::Sprite);
    }
    return sprite_.Get();
}

void Image::SetSprite(Sprite* sprite) {
    // The shortcut applies only once the reference is resolved. Setting null while a lookup is
    // pending must go through, or the named sprite would still turn up later.
    if (spriteResolved_ && sprite_.Get() == sprite) {
        return;
    }
    sprite_ = sprite;
    spriteRef_.name = sprite ? sprite->name() : std::string();
    spriteResolved_ = true;
    SetAllDirty();
}

void Image::SetSpriteRef(const AssetRef& ref) {
    spriteRef_ = ref;
    sprite_.Reset();
    spriteResolved_ = ref.IsEmpty();
    SetAllDirty();
}

Sprite* Image::overrideSprite() const {
    return overrideSprite_.Get();
}

// The sprite set underneath is left untouched, so setting the override to null brings it back.
void Image::SetOverrideSprite(Sprite* sprite) {
    if (overrideSprite_.Get() != sprite) {
        overrideSprite_ = sprite;
        SetAllDirty();
    }
}

// Mesh, texture, sizes and hit test all go through here, so an override affects them together.
Sprite* Image::activeSprite() const {
    Sprite* over = overrideSprite_.Get();
    return over ? over : sprite();
}

void Image::Changed() {
    SetVerticesDirty();
}

// Marks layout as well as vertices, because the preferred size is taken from the border for sliced
// and tiled images and from the whole sprite for the others.
void Image::SetType(Type type) {
    if (type_ != type) {
        type_ = type;
        SetAllDirty();
    }
}
void Image::SetPreserveAspect(bool value) {
    if (preserveAspect_ != value) {
        preserveAspect_ = value;
        Changed();
    }
}
void Image::SetFillCenter(bool value) {
    if (fillCenter_ != value) {
        fillCenter_ = value;
        Changed();
    }
}
void Image::SetFillMethod(FillMethod method) {
    if (fillMethod_ != method) {
        fillMethod_ = method;
        // An origin is an index whose meaning depends on the method, so it starts again at 0. A
        // caller who wants another origin has to set it after the method.
        fillOrigin_ = 0;
        Changed();
    }
}
void Image::SetFillAmount(float amount) {
    // Clamped before the comparison, so raising an already full image from 1 to 1.5 causes no
    // rebuild.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (fillAmount_ != amount) {
        fillAmount_ = amount;
        Changed();
    }
}
void Image::SetFillClockwise(bool value) {
    if (fillClockwise_ != value) {
        fillClockwise_ = value;
        Changed();
    }
}
void Image::SetFillOrigin(int origin) {
    if (fillOrigin_ != origin) {
        fillOrigin_ = origin;
        Changed();
    }
}
void Image::SetPixelsPerUnitMultiplier(float value) {
    // The lower limit keeps pixelsPerUnit, which other methods divide by, from becoming zero or
    // negative through this factor.
    value = std::max(0.01f, value);
    if (pixelsPerUnitMultiplier_ != value) {
        pixelsPerUnitMultiplier_ = value;
        SetAllDirty();
    }
}

// Sprite pixels per canvas unit. A sprite at 200 on a canvas with a reference of 100 and a
// multiplier of 1 gives 2, so 64 sprite pixels cover 32 units. Without a sprite or a canvas, 100
// stands in for the missing value.
float Image::pixelsPerUnit() const {
    const Sprite* s = activeSprite();
    const float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
    const Canvas* c = canvas();
    const float referencePpu = c ? c->referencePixelsPerUnit() : 100.0f;
    return spritePpu / referencePpu * pixelsPerUnitMultiplier_;
}

bool Image::hasBorder() const {
    const Sprite* s = activeSprite();
    return s &&
           (s->border().x > 0.0f || s->border().y > 0.0f || s->border().z > 0.0f || s->border().w > 0.0f);
}

Object* Image::mainTexture() const {
    const Sprite* s = activeSprite();
    return s ? s->texture() : nullptr;
}

// Sliced and tiled images are left alone, since they are meant to stretch. The anchors are brought
// together first so that the size delta is the full size: a 128 by 64 sprite at 2 pixels per unit
// becomes 64 by 32.
void Image::SetNativeSize() {
    const Sprite* s = activeSprite();
    RectTransform* rect = rectTransform();
    if (!s || !rect || (type_ != Type::Simple && type_ != Type::Filled)) {
        return;
    }
    const float ppu = pixelsPerUnit();
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta(s->rect().size() / ppu);
    SetAllDirty();
}

float Image::preferredWidth() const {
    const Sprite* s = activeSprite();
    if (!s) {
        return 0.0f;
    }
    // A sliced or tiled image needs room for its two side borders only: borders of 10 and 10 at 2
    // pixels per unit ask for 10 units. preferredHeight does the same with the y and w borders.
    if (type_ == Type::Sliced || type_ == Type::Tiled) {
        return (s->border().x + s->border().z) / pixelsPerUnit();
    }
    return s->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    const Sprite* s = activeSprite();
    if (!s) {
        return 0.0f;
    }
    if (type_ == Type::Sliced || type_ == Type::Tiled) {
        return (s->border().y + s->border().w) / pixelsPerUnit();
    }
    return s->rect().height / pixelsPerUnit();
}

// Adds a test of the sprite's alpha to the inherited filter test. A threshold of 0 or less, or a
// missing texture, accepts the whole rect, and one above 1 accepts nothing, as alpha does not
// exceed 1.
bool Image::Raycast(glm::vec2 screenPoint, const Component* eventCamera) const {
    if (!MaskableGraphic::Raycast(screenPoint, eventCamera)) {
        return false;
    }
    const Sprite* s = activeSprite();
    const Texture2D* texture = s ? s->texture() : nullptr;
    if (alphaHitTestMinimumThreshold <= 0.0f || !texture) {
        return true;
    }
    if (alphaHitTestMinimumThreshold > 1.0f) {
        return false;
    }
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera,
                                                                  local)) {
        return false;
    }
    const Rect r = GetPixelAdjustedRect();
    // Turns the point into a fraction of the rect, then into the sprite's part of the texture.
    // Halfway across a sprite whose uv starts at 0.5 and is 0.25 wide, the sample is taken at 0.5
    // + 0.25 * 0.5 = 0.625.
    const glm::vec2 t = (local - r.min()) / r.size();
    const Rect uv = s->uvRect();
    const float alpha = texture->GetPixelBilinear(uv.x + uv.width * t.x, uv.y + uv.height * t.y).a;
    return alpha >= alphaHitTestMinimumThreshold;
}

// Without a sprite, the texture coordinates, borders and tile size keep the defaults of Source,
// and only rect and colour are filled in.
void Image::OnPopulateMesh(VertexHelper& vh) {
    const Sprite* s = activeSprite();
    image_mesh::Source source;
    source.rect = GetPixelAdjustedRect();
    source.color = color_;
    if (s) {
        const Rect uv = s->uvRect();
        source.uvMin = uv.min();
        source.uvMax = uv.max();
        const float ppu = pixelsPerUnit();
        // The border is needed in two measures: here in canvas units for the vertices, and below
        // as a fraction of the texture for the uvs. A border of 16 at 2 pixels per unit on a 256
        // pixel texture is 8 units and 0.0625.
        source.border = s->border() / ppu;
        const Texture2D* texture = s->texture();
        const glm::vec2 texSize = texture ? glm::vec2(texture->width(), texture->height()) : s->rect().size();
        // Skips the division for a texture or sprite without size, leaving the uv border at its
        // default.
        if (texSize.x > 0.0f && texSize.y > 0.0f) {
            source.uvBorder = s->border() / glm::vec4(texSize, texSize);
        }
        source.tileSize = s->rect().size() / ppu;
    }
    switch (type_) {
        case Type::Simple:
            // Shrinks the rect to the sprite's proportions; the pivot is passed along to place the
            // smaller rect within the old one, with the centre used if there is no RectTransform.
            if (preserveAspect_ && s) {
                const RectTransform* rect = rectTransform();
                source.rect = image_mesh::PreserveAspect(source.rect, s->rect().size(),
                                                         rect ? rect->pivot() : glm::vec2(0.5f));
            }
            image_mesh::Simple(source, vh);
            return;
        case Type::Sliced:
            // With no border there is nothing to slice, so the image is drawn as one stretched
            // piece; this also covers a missing sprite.
            if (!hasBorder()) {
                image_mesh::Simple(source, vh);
            } else {
                image_mesh::Sliced(source, fillCenter_, vh);
            }
            return;
        case Type::Tiled:
            // Sprites with a border go through the sliced builder even here, so only borderless
            // ones are repeated at tileSize.
            if (hasBorder()) {
                image_mesh::Sliced(source, fillCenter_, vh);
            } else {
                image_mesh::Tiled(source, vh);
            }
            return;
        case Type::Filled:
            if (preserveAspect_ && s) {
                const RectTransform* rect = rectTransform();
                source.rect = image_mesh::PreserveAspect(source.rect, s->rect().size(),
                                                         rect ? rect->pivot() : glm::vec2(0.5f));
            }
            image_mesh::Filled(source, fillMethod_, fillAmount_, fillOrigin_, fillClockwise_, vh);
            return;
    }
}

}  // namespace engine

// The sprite is exposed by reference, so setting it this way defers the lookup to first use.
// hasBorder and the preferred sizes are derived from the active sprite and have no setter.
TV_REFLECT(engine::Image, "Image", engine::MaskableGraphic) {
    using I = Image;
    type.Enum<I::Type>("ImageType", {{"Simple", I::Type::Simple},
                                     {"Sliced", I::Type::Sliced},
                                     {"Tiled", I::Type::Tiled},
                                     {"Filled", I::Type::Filled}})
        .Enum<I::FillMethod>("FillMethod", {{"Horizontal", I::FillMethod::Horizontal},
                                            {"Vertical", I::FillMethod::Vertical},
                                            {"Radial90", I::FillMethod::Radial90},
                                            {"Radial180", I::FillMethod::Radial180},
                                            {"Radial360", I::FillMethod::Radial360}})
        .Property("sprite", &I::spriteRef, &I::SetSpriteRef)
        .Property("type", &I::type, &I::SetType)
        .Property("preserveAspect", &I::preserveAspect, &I::SetPreserveAspect)
        .Property("fillCenter", &I::fillCenter, &I::SetFillCenter)
        .Property("fillMethod", &I::fillMethod, &I::SetFillMethod)
        .Property("fillOrigin", &I::fillOrigin, &I::SetFillOrigin)
        .Property("fillAmount", &I::fillAmount, &I::SetFillAmount)
        .Property("fillClockwise", &I::fillClockwise, &I::SetFillClockwise)
        .Property("pixelsPerUnitMultiplier", &I::pixelsPerUnitMultiplier, &I::SetPixelsPerUnitMultiplier)
        .Field("alphaHitTestMinimumThreshold", &I::alphaHitTestMinimumThreshold)
        .Property("hasBorder", &I::hasBorder)
        .Property("preferredWidth", [](const I& i) { return i.preferredWidth(); })
        .Property("preferredHeight", [](const I& i) { return i.preferredHeight(); });
}
