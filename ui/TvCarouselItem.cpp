/*
 * Turns one scalar position into the look of a carousel item. Init stores the carousel and takes
 * the starting colour from the main image; Drag adds to v and hands over to Refresh, which asks
 * the carousel for position, alpha and scale at v and writes them to the node and its graphics.
 * Without a live carousel Refresh leaves everything as it is.
 */
#include "ui/TvCarouselItem.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/TvCarousel.h"

TvCarousel* TvCarouselItem::parent() const {
    return parent_.Get();
}

engine::RectTransform* TvCarouselItem::rect() const {
    return rect_.Get();
}

void TvCarouselItem::Init(TvCarousel* carousel) {
    parent_ = carousel;
    rect_ = dynamic_cast<engine::RectTransform*>(transform());
    if (engine::Image* image = img.Get()) {
        // Refresh writes this stored red, green and blue back to img, so a tint set on the image
        // later is overwritten.
        color = image->color();
    }
}

void TvCarouselItem::Drag(float value) {
    v += value;
    Refresh();
}

void TvCarouselItem::Refresh() {
    const TvCarousel* carousel = parent_.Get();
    engine::Transform* t = transform();
    if (carousel == nullptr) {
        return;
    }
    p = t->localPosition();
    // Only x follows the curve; y and z keep what the transform holds now.
    p.x = carousel->PositionAt(v);
    t->SetLocalPosition(p);
    color.a = carousel->AlphaAt(v);
    if (engine::Image* image = img.Get()) {
        image->SetColor(color);
    }
    // Changes alpha alone, so each listed graphic keeps its own tint.
    const auto fade = [this](engine::Graphic* graphic) {
        engine::Color own = graphic->color();
        own.a = color.a;
        graphic->SetColor(own);
    };
    for (const auto& image : imgList) {
        if (engine::Image* graphic = image.Get()) {
            fade(graphic);
        }
    }
    for (const auto& label : txtList) {
        if (engine::Text* graphic = label.Get()) {
            fade(graphic);
        }
    }
    sv = carousel->ScaleAt(v);
    s = glm::vec3(sv, sv, 1.0f);
    t->SetLocalScale(s);
}

TV_REFLECT(TvCarouselItem, "TvCarouselItem", engine::Behaviour) {
    type.Field("img", &TvCarouselItem::img)
        .Field("imgList", &TvCarouselItem::imgList)
        .Field("txtList", &TvCarouselItem::txtList)
        .Field("v", &TvCarouselItem::v)
        .Field("itemIndex", &TvCarouselItem::itemIndex);
}
