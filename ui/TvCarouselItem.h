/*
 * Holds what an item needs between refreshes: its value v, the graphics to fade, and the last
 * results written to the node.
 */
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

#include <vector>

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

class TvCarousel;

// One item of a TvCarousel: placed, faded and scaled by the carousel's curves at its value v.
class TvCarouselItem final : public engine::Behaviour {
    ENGINE_COMPONENT(TvCarouselItem)

  public:
    TvCarouselItem() = default;

    engine::WeakRef<engine::Image> img;
    std::vector<engine::WeakRef<engine::Image>> imgList;
    std::vector<engine::WeakRef<engine::Text>> txtList;
    float v = 0.0f;
    glm::vec3 p{0.0f};
    glm::vec3 s{1.0f};
    float sv = 1.0f;
    // Red, green and blue come from img at Init, alpha from the last Refresh; it starts white when
    // there is no img.
    engine::Color color = engine::Color::white();
    int itemIndex = 0;

    TvCarousel* parent() const;
    engine::RectTransform* rect() const;

    void Init(TvCarousel* carousel);
    void Drag(float value);
    void Refresh();
    void setIndex(int index) { itemIndex = index; }
    int getIndex() const { return itemIndex; }

  private:
    // Null until Init, and Refresh then returns before touching the node.
    engine::WeakRef<TvCarousel> parent_;
    engine::WeakRef<engine::RectTransform> rect_;
};
