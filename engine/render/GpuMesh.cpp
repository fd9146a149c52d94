/*
 * Keeps one device copy per Mesh in a side table and rebuilds it when it no longer matches. Of is
 * the way in: it compares the stored mesh version and device generation with the current ones and
 * calls Upload on a difference. Upload packs the vertex arrays into one byte buffer, flattens the
 * sub-mesh indices into another, and records both numbers last. Prune and Clear act on the whole
 * table.
 */
#include "engine/render/GpuMesh.h"

#include <cstring>
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/ObjectLists.h"
#include "engine/scene/WeakRef.h"

namespace engine {

namespace {

SideTable<Mesh, GpuMesh>& Uploads() {
    static SideTable<Mesh, GpuMesh> uploads;
    return uploads;
}

// Triangles leaves the switch for the final return, so a value outside the enum is also drawn as
// triangles.
gl::Topology TopologyOf(MeshTopology topology) {
    switch (topology) {
        case MeshTopology::Lines:
            return gl::Topology::Lines;
        case MeshTopology::Points:
            return gl::Topology::Points;
        case MeshTopology::Triangles:
            break;
    }
    return gl::Topology::Triangles;
}

// Adds one array to the end of the shared buffer and reports through offset the byte where it
// starts, which becomes the attribute's offset. With 4 vertices of three floats each, positions
// fill bytes 0 to 47 and the next array starts at 48. An empty array skips the copy, since its
// data pointer may be null.
template <typename T>
void Append(std::vector<std::uint8_t>& bytes, const std::vector<T>& values, std::size_t& offset) {
    offset = bytes.size();
    const std::size_t size = values.size() * sizeof(T);
    bytes.resize(bytes.size() + size);
    if (size != 0) {
        std::memcpy(bytes.data() + offset, values.data(), size);
    }
}

}  // namespace

const GpuMesh* GpuMesh::Of(const Mesh& mesh) {
    if (!gl::Device::available() || mesh.vertexCount() == 0) {
        return nullptr;
    }
    GpuMesh& upload = Uploads().For(mesh);
    // Either difference alone forces a full upload: the version catches edited mesh data, the
    // generation a replaced device context.
    if (upload.version_ != mesh.version() || upload.generation_ != gl::Device::generation()) {
        upload.Upload(mesh);
    }
    return &upload;
}

void GpuMesh::Prune() {
    Uploads().Prune();
}

void GpuMesh::Clear() {
    Uploads().Clear();
}

void GpuMesh::Upload(const Mesh& mesh) {
    if (generation_ != gl::Device::generation()) {
        // Objects of a context that went are dropped, not deleted.
        vertices_ = gl::Buffer(gl::BufferKind::Vertex);
        indices_ = gl::Buffer(gl::BufferKind::Index);
        vertexArray_ = gl::VertexArray();
    }
    const std::size_t count = static_cast<std::size_t>(mesh.vertexCount());
    std::vector<std::uint8_t> bytes;
    std::vector<gl::VertexAttribute> attributes;
    std::size_t offset = 0;
    auto add = [&](std::uint32_t location, int components, gl::AttributeType type, int stride,
                   std::size_t at) {
        gl::VertexAttribute attribute;
        attribute.location = location;
        attribute.components = components;
        attribute.type = type;
        attribute.stride = stride;
        attribute.offset = at;
        attributes.push_back(attribute);
    };
    Append(bytes, mesh.vertices(), offset);
    add(gl::kAttribPosition, 3, gl::AttributeType::Float, 0, offset);
    // An optional array is used only when it has exactly one entry per vertex. A shorter one would
    // make the device read into the array packed after it.
    if (mesh.normals().size() == count) {
        Append(bytes, mesh.normals(), offset);
        add(gl::kAttribNormal, 3, gl::AttributeType::Float, 0, offset);
    }
    if (mesh.tangents().size() == count) {
        Append(bytes, mesh.tangents(), offset);
        add(gl::kAttribTangent, 4, gl::AttributeType::Float, 0, offset);
    }
    if (mesh.colors().size() == count) {
        static_assert(sizeof(Color) == 16, "colours upload as four floats");
        Append(bytes, mesh.colors(), offset);
        add(gl::kAttribColor, 4, gl::AttributeType::Float, 0, offset);
    }
    if (mesh.uv().size() == count) {
        Append(bytes, mesh.uv(), offset);
        add(gl::kAttribTexCoord0, 2, gl::AttributeType::Float, 0, offset);
    }
    hasUv2_ = mesh.uv2().size() == count;
    if (hasUv2_) {
        Append(bytes, mesh.uv2(), offset);
        add(gl::kAttribTexCoord1, 2, gl::AttributeType::Float, 0, offset);
    }
    // Weights without bind poses do not count as skinned, and the weights are then not uploaded.
    skinned_ = mesh.boneWeights().size() == count && !mesh.bindposes().empty();
    if (skinned_) {
        static_assert(sizeof(BoneWeight) == 24, "bone weights upload as they are laid out");
        Append(bytes, mesh.boneWeights(), offset);
        // Both attributes step through the same 24-byte records: four 16-bit indices in bytes 0 to
        // 7, then four float weights in bytes 8 to 23.
        add(gl::kAttribBoneIndices, 4, gl::AttributeType::UnsignedShort, 24, offset);
        add(gl::kAttribBoneWeights, 4, gl::AttributeType::Float, 24, offset + 8);
    }
    vertices_.Upload(bytes.data(), bytes.size());

    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices().size());
    ranges_.clear();
    const auto& source = mesh.indices();
    // Each sub-mesh adds a range even when it has no indices, so positions in ranges_ match
    // sub-mesh numbers.
    for (const SubMeshDescriptor& sub : mesh.subMeshes()) {
        Range range;
        range.firstIndex = static_cast<int>(indices.size());
        range.topology = TopologyOf(sub.topology);
        // Clamps the sub-mesh to the indices that exist. With 36 indices, a start of 30 and a
        // count of 12, the end is 36 and six are copied; a start beyond the end copies none.
        const std::size_t end =
            std::min<std::size_t>(source.size(), std::size_t{sub.indexStart} + sub.indexCount);
        for (std::size_t i = sub.indexStart; i < end; ++i) {
            // The sum is signed and 64 bits wide, so a negative result is seen as negative by the
            // check below instead of wrapping to a large index.
            const std::int64_t index = std::int64_t{source[i]} + sub.baseVertex;
            // A bad index would read past the buffer: drawn as vertex 0 instead.
            indices.push_back(index >= 0 && static_cast<std::size_t>(index) < count
                                  ? static_cast<std::uint32_t>(index)
                                  : 0);
        }
        range.indexCount = static_cast<int>(indices.size()) - range.firstIndex;
        ranges_.push_back(range);
    }
    indices_.Upload(indices.data(), indices.size() * sizeof(std::uint32_t));
    const gl::Buffer* buffers[] = {&vertices_};
    vertexArray_.Define(buffers, attributes, &indices_);
    version_ = mesh.version();
    generation_ = gl::Device::generation();
}

}  // namespace engine
