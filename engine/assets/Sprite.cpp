/*
 * Builds sprites, which are a pixel rectangle of a texture plus pivot, scale and border, and
 * converts that rectangle to texture coordinates. Create clips the rectangle and gives the sprite
 * to the AssetRegistry, while the constructor stores it as given.
 */
#include "engine/assets/Sprite.h"

#include "engine/assets/Texture2D.h"

#include <algorithm>

namespace engine {

Sprite::Sprite(Texture2D* texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit, glm::vec4 border,
               std::string name)
    : Asset(AssetType::Sprite, std::move(name)),
      texture_(texture),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f),
      border_(border) {}

Sprite* Sprite::Create(Texture2D* texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit,
                       glm::vec4 border) {
    Rect clipped = rect;
    if (texture != nullptr) {
        const float w = static_cast<float>(texture->width());
        const float h = static_cast<float>(texture->height());
        const float xMin = std::clamp(rect.xMin(), 0.0f, w);
        const float yMin = std::clamp(rect.yMin(), 0.0f, h);
        // The upper edge is clamped from the clipped lower one, so a rect wholly outside ends up
        // empty, not negative.
        const float xMax = std::clamp(rect.xMax(), xMin, w);
        const float yMax = std::clamp(rect.yMax(), yMin, h);
        clipped = Rect::MinMaxRect(xMin, yMin, xMax, yMax);
    }
    std::string name = texture != nullptr ? texture->name() : std::string();
    return AssetRegistry::Adopt(
        std::make_unique<Sprite>(texture, clipped, pivot, pixelsPerUnit, border, std::move(name)));
}

Rect Sprite::uvRect() const {
    const Texture2D* tex = texture();
    if (tex == nullptr) {
        return Rect();
    }
    const float w = static_cast<float>(tex->width());
    const float h = static_cast<float>(tex->height());
    // A 64 by 32 rect at (64, 0) of a 256 by 128 texture gives (0.25, 0, 0.25, 0.25).
    return Rect(rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h);
}

}  // namespace engine
