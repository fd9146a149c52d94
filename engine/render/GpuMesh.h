#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/gl/Buffer.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/VertexArray.h"

namespace engine {

class Mesh;

// A mesh's vertices and indices on the device, refreshed when the mesh's version moves. The
// attributes sit one after another in one vertex buffer (each array as the Mesh keeps it); the
// index buffer is 32-bit with each sub-mesh's base vertex already added (ES 3.0 has no
// base-vertex draws).
class GpuMesh {
  public:
    struct Range {
        int firstIndex = 0;
        int indexCount = 0;
        gl::Topology topology = gl::Topology::Triangles;
    };

    // The upload of the mesh, made or refreshed now; null without a device or for a mesh with no
    // vertices. Uploads live until the mesh is destroyed (pruned once a frame by Prune).
    static const GpuMesh* Of(const Mesh& mesh);
    // Frees the uploads of destroyed meshes.
    static void Prune();
    static void Clear();

    const gl::VertexArray& vertexArray() const { return vertexArray_; }
    const std::vector<Range>& ranges() const { return ranges_; }
    bool skinned() const { return skinned_; }
    bool hasLightmapUv() const { return hasUv2_; }

  private:
    void Upload(const Mesh& mesh);

    gl::Buffer vertices_{gl::BufferKind::Vertex};
    gl::Buffer indices_{gl::BufferKind::Index};
    gl::VertexArray vertexArray_;
    std::vector<Range> ranges_;
    std::uint64_t version_ = 0;
    std::uint32_t generation_ = 0;
    bool skinned_ = false;
    bool hasUv2_ = false;
};

}  // namespace engine
