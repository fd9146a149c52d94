/*
 * Stores a copy of a graphic's mesh and raises a version number whenever it changes.
 */
#include "engine/ui/CanvasRenderer.h"

#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"

namespace engine {

void CanvasRenderer::SetMesh(const VertexHelper& mesh) {
    vertices_ = mesh.vertices();
    indices_ = mesh.indices();
    ++meshVersion_;
}

void CanvasRenderer::Clear() {
    vertices_.clear();
    indices_.clear();
    // Clearing also counts, so a cache keyed on the version sees it.
    ++meshVersion_;
}

}  // namespace engine

TV_REFLECT(engine::CanvasRenderer, "CanvasRenderer", engine::Component) {
    type.Property("cull", &CanvasRenderer::cull, &CanvasRenderer::SetCull, FieldFlags::Transient);
}
