#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/Texture2D.h"
#include "engine/math/Glm.h"
#include "engine/math/Rect.h"
#include "engine/scene/WeakRef.h"

#include <string>

namespace engine {

class Texture2D;

// A rectangle of a texture drawn as a UI image or a 2D quad. The texture is held weakly: it belongs to
// the bundle or registry that loaded it, and a sprite whose texture is gone draws nothing.
class Sprite : public Asset {
  public:
    // rect in texture pixels (y up from the bottom row); pivot normalised to the rect (0.5, 0.5 is
    // the centre); border in pixels as (left, bottom, right, top) for sliced drawing.
    Sprite(Texture2D* texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit = 100.0f,
           glm::vec4 border = glm::vec4(0.0f), std::string name = {});

    // A sprite owned by the AssetRegistry. The rect is clipped to the texture.
    static Sprite* Create(Texture2D* texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit = 100.0f,
                          glm::vec4 border = glm::vec4(0.0f));

    Texture2D* texture() const { return texture_.Get(); }
    const Rect& rect() const { return rect_; }
    // Same as rect: sprites here are never packed or trimmed.
    const Rect& textureRect() const { return rect_; }
    // In pixels from the rect's bottom-left corner, as the engines report it.
    glm::vec2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    glm::vec2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    glm::vec4 border() const { return border_; }
    // Size in world units.
    glm::vec2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    // The rect in texture coordinates 0..1 (zero when the texture is gone).
    Rect uvRect() const;

  private:
    WeakRef<Texture2D> texture_;
    Rect rect_;
    glm::vec2 pivot_;
    float pixelsPerUnit_;
    glm::vec4 border_;
};

}  // namespace engine
