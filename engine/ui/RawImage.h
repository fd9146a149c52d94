#pragma once

#include "engine/reflect/AssetRef.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

// Draws a whole texture (a Texture2D or a render target) in its rect, through uvRect (in 0..1
// texture coordinates; (0, 0, 1, 1) is the whole texture).
class RawImage final : public MaskableGraphic {
    ENGINE_COMPONENT(RawImage)

  public:
    RawImage() = default;

    // The texture set, resolving textureRef on first use. Held weakly.
    Object* texture() const;
    void SetTexture(Object* texture);
    const AssetRef& textureRef() const { return textureRef_; }
    void SetTextureRef(const AssetRef& ref);
    const Rect& uvRect() const { return uvRect_; }
    void SetUvRect(const Rect& rect);

    Object* mainTexture() const override { return texture(); }
    // The texture's size in pixels × the uvRect's size (Texture2D only).
    void SetNativeSize() override;

  protected:
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    mutable WeakRef<Object> texture_;
    AssetRef textureRef_;
    mutable bool textureResolved_ = true;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
