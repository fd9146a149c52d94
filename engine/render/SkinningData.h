#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Glm.h"
#include "engine/render/gl/Texture.h"

namespace engine {

class Mesh;
class Renderer;

// A skinned renderer's bone matrices for this frame in a float texture (4 texels per bone, one
// row each), filled once per frame however many cameras draw it. Kept beside the renderer by its
// instance id and dropped when it is destroyed.
class SkinningData {
  public:
    // Uploads the matrices as those of `frame`.
    void Update(const std::vector<glm::mat4>& boneMatrices, int frame);
    // Frees the data of destroyed renderers (once a frame), or all of it.
    static void Prune();
    static void Clear();
    const gl::Texture* boneTexture() const { return texture_.valid() ? &texture_ : nullptr; }
    int frame() const { return frame_; }

  private:
    gl::Texture texture_;
    int frame_ = -1;
};

// What a renderer draws: its mesh and matrices, found in one place for every renderer type.
struct RendererGeometry {
    const Mesh* mesh = nullptr;
    glm::mat4 objectToWorld{1.0f};
    // Where the mesh's bounds are placed (the root bone's for a skinned mesh).
    glm::mat4 boundsToWorld{1.0f};
    const SkinningData* skinning = nullptr;

    static RendererGeometry Of(const Renderer& renderer);
};

}  // namespace engine
