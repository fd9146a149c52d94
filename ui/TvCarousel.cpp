/*
 * Spreads the items evenly around v = 0 at Start, then shifts them together on each drag. The
 * items apply the result themselves; the carousel supplies the curves and the starting values.
 */
#include "ui/TvCarousel.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "ui/TvCarouselItem.h"

TvCarousel::TvCarousel()
    : positionCurve(engine::AnimationCurve::Linear(-1.0f, -1.0f, 1.0f, 1.0f)),
      alphaCurve({{-1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}}),
      scaleCurve({{-1.0f, 0.6f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.6f, 0.0f, 0.0f}}) {}

void TvCarousel::Start() {
    // Half the last index, so the row is symmetric: with spacing 0.5, three items get -0.5, 0 and
    // 0.5, and four get -0.75, -0.25, 0.25 and 0.75.
    const float centre = (static_cast<float>(items.size()) - 1.0f) / 2.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A missing item is skipped but keeps its slot, leaving a gap.
        if (TvCarouselItem* item = items[i].Get()) {
            item->Init(this);
            item->setIndex(static_cast<int>(i));
            item->v = (static_cast<float>(i) - centre) * spacing;
            // Refresh comes last, once the carousel, index and v are set.
            item->Refresh();
        }
    }
}

void TvCarousel::Drag(float value) {
    for (const auto& held : items) {
        if (TvCarouselItem* item = held.Get()) {
            item->Drag(value);
        }
    }
}

TV_REFLECT(TvCarousel, "TvCarousel", engine::Behaviour) {
    type.Field("width", &TvCarousel::width)
        .Field("maxScale", &TvCarousel::maxScale)
        .Field("spacing", &TvCarousel::spacing)
        .Field("positionCurve", &TvCarousel::positionCurve)
        .Field("alphaCurve", &TvCarousel::alphaCurve)
        .Field("scaleCurve", &TvCarousel::scaleCurve)
        .Field("items", &TvCarousel::items);
}
