#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

#include <vector>

class TvCarouselItem;

// The carousel control: lays its items out by each item's value v, through three curves of v: a
// position (times width) along x, an alpha and a scale (times maxScale). Dragging moves every
// item's v by the same amount. The default curves put v = 0 at the centre, fully opaque and at
// full scale, and v = ±1 at ±width, transparent and at 60 % scale.
class TvCarousel final : public engine::Behaviour {
    ENGINE_COMPONENT(TvCarousel)

  public:
    TvCarousel();

    engine::AnimationCurve positionCurve;
    engine::AnimationCurve alphaCurve;
    engine::AnimationCurve scaleCurve;
    float width = 300.0f;
    float maxScale = 1.0f;
    // The items, each given v = (index − centre) × spacing at Start.
    std::vector<engine::WeakRef<TvCarouselItem>> items;
    float spacing = 0.5f;

    float PositionAt(float v) const { return positionCurve.Evaluate(v) * width; }
    float AlphaAt(float v) const { return alphaCurve.Evaluate(v); }
    float ScaleAt(float v) const { return scaleCurve.Evaluate(v) * maxScale; }

    // Moves every item by value along the curves.
    void Drag(float value);

  protected:
    void Start() override;
};
