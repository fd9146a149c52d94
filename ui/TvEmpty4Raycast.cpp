/*
 * Clears the vertex helper and adds nothing, so the graphic has no geometry.
 */
#include "ui/TvEmpty4Raycast.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/VertexHelper.h"

void TvEmpty4Raycast::OnPopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
}

TV_REFLECT(TvEmpty4Raycast, "TvEmpty4Raycast", engine::MaskableGraphic) {}
