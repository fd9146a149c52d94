/*
 * Draws one texture across the graphic's rect, with uvRect choosing the part shown. The texture is
 * set either directly or by a reference that texture() resolves on first use; both setters mark
 * vertices and material dirty.
 */
#include "engine/ui/RawImage.h"

#include "engine/assets/Texture2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/UiAssets.h"

namespace engine {

Object* RawImage::texture() const {
    if (!textureResolved_) {
        // Set before the lookup, so a failed one is not repeated until a new reference is set.
        textureResolved_ = true;
        texture_ = UiAssets::Resolve(textureRef_, AssetType::Texture);
    }
    return texture_.Get();
}

void RawImage::SetTexture(Object* texture) {
    texture_ = texture;
    textureRef_.name = texture ? texture->name() : std::string();
    textureResolved_ = true;
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::SetTextureRef(const AssetRef& ref) {
    textureRef_ = ref;
    texture_.Reset();
    // An empty reference has nothing to look up and counts as resolved.
    textureResolved_ = ref.IsEmpty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::SetUvRect(const Rect& rect) {
    if (uvRect_ != rect) {
        uvRect_ = rect;
        SetVerticesDirty();
    }
}

void RawImage::SetNativeSize() {
    const auto* tex = dynamic_cast<const Texture2D*>(texture());
    RectTransform* rect = rectTransform();
    if (!tex || !rect) {
        return;
    }
    // With both anchors together the size delta is the size itself. A 256x128 texture with a
    // uvRect of 0.5 by 1 gives 128x128.
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta(glm::vec2(static_cast<float>(tex->width()) * uvRect_.width,
                                 static_cast<float>(tex->height()) * uvRect_.height));
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    vh.AddRect(r.min(), r.max(), color_, uvRect_.min(), uvRect_.max());
}

}  // namespace engine

TV_REFLECT(engine::RawImage, "RawImage", engine::MaskableGraphic) {
    type.Property("texture", &RawImage::textureRef, &RawImage::SetTextureRef)
        .Property("uvRect", &RawImage::uvRect, &RawImage::SetUvRect);
}
