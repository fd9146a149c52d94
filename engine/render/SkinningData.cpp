#include "engine/render/SkinningData.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

namespace engine {

void SkinningData::Update(const std::vector<glm::mat4>& boneMatrices, int frame) {
    if (frame == frame_ && texture_.valid()) {
        return;
    }
    frame_ = frame;
    const int bones = static_cast<int>(boneMatrices.size());
    if (bones == 0) {
        return;
    }
    // Column c of bone b at texel (c, b): mat4 columns are contiguous, so each matrix is a row.
    if (!texture_.valid() || texture_.height() != bones) {
        texture_.Create(4, bones, gl::PixelFormat::RGBA32F, boneMatrices.data());
    } else {
        texture_.Update(0, 0, 4, bones, boneMatrices.data());
    }
}

RendererGeometry RendererGeometry::Of(const Renderer& renderer) {
    RendererGeometry geometry;
    const Transform* transform = renderer.transform();
    if (transform == nullptr) {
        return geometry;
    }
    geometry.objectToWorld = transform->localToWorldMatrix();
    geometry.boundsToWorld = geometry.objectToWorld;
    return geometry;
}

}  // namespace engine
