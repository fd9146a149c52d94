#pragma once

#include "engine/ui/MaskableGraphic.h"

// An invisible hit area: a UI graphic whose mesh is empty, so it draws nothing whatever its
// colour, while its rect stays a target of the event system's ray casts.
class TvEmpty4Raycast : public engine::MaskableGraphic {
    ENGINE_COMPONENT(TvEmpty4Raycast)

  public:
    TvEmpty4Raycast() = default;

  protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;
};
