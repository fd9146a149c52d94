#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Glm.h"

namespace engine {

enum class MeshTopology : std::uint8_t { Triangles = 0, Lines = 1, Points = 2 };

// Up to four bones move a vertex. Weights of one vertex add up to 1 (or are all 0: the vertex
// is not skinned); unused slots hold bone 0 with weight 0. Laid out for upload as it is:
// four 16-bit indices then four floats, 24 bytes.
struct BoneWeight {
    glm::u16vec4 boneIndex{0};
    glm::vec4 weight{0.0f};

    bool operator==(const BoneWeight&) const = default;
};

// A range of the mesh's index buffer drawn with one material. Indices are relative to
// baseVertex (added before the vertex is fetched).
struct SubMeshDescriptor {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
    MeshTopology topology = MeshTopology::Triangles;
    std::int32_t baseVertex = 0;
    // Of the vertices the range reaches, in mesh space; filled by RecalculateBounds.
    Bounds bounds;

    bool operator==(const SubMeshDescriptor&) const = default;
};

class Mesh;

// One entry of Mesh::CombineMeshes: a sub-mesh of a mesh, and where to place it.
struct CombineInstance {
    const Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    glm::mat4 transform{1.0f};
};

// Geometry on the CPU: per-vertex attributes in separate arrays (each either empty or one
// entry per vertex), one index buffer cut into sub-meshes (one per material of the
// renderer), and for skinning the bone weights and the bind poses (the inverse of each bone's
// world matrix at bind time, in mesh space, indexed like BoneWeight::boneIndex and like the
// renderer's bones).
//
// Every change moves version() on, so whoever keeps a copy elsewhere (GPU buffers) knows when
// to refresh it. Setters take the arrays as given; Validate says whether they agree.
class Mesh final : public Asset {
  public:
    explicit Mesh(std::string name = {});

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    void SetVertices(std::vector<glm::vec3> vertices);
    const std::vector<glm::vec3>& normals() const { return normals_; }
    void SetNormals(std::vector<glm::vec3> normals);
    // xyz the tangent, w the handedness (+1 or -1) of the bitangent: cross(normal, tangent) * w.
    const std::vector<glm::vec4>& tangents() const { return tangents_; }
    void SetTangents(std::vector<glm::vec4> tangents);
    const std::vector<glm::vec2>& uv() const { return uv_; }
    void SetUV(std::vector<glm::vec2> uv);
    // The second set: lightmap coordinates.
    const std::vector<glm::vec2>& uv2() const { return uv2_; }
    void SetUV2(std::vector<glm::vec2> uv2);
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(std::vector<Color> colors);
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void SetBoneWeights(std::vector<BoneWeight> weights);
    const std::vector<glm::mat4>& bindposes() const { return bindposes_; }
    void SetBindposes(std::vector<glm::mat4> bindposes);

    // The whole index buffer; sub-meshes are ranges of it.
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Fewer drops the last sub-meshes (their indices go too); more adds empty triangle ranges.
    void SetSubMeshCount(int count);
    const SubMeshDescriptor& GetSubMesh(int index) const { return subMeshes_.at(index); }
    const std::vector<SubMeshDescriptor>& subMeshes() const { return subMeshes_; }
    // Replaces the index buffer and its ranges at once (importers and decoders).
    void SetIndexBuffer(std::vector<std::uint32_t> indices, std::vector<SubMeshDescriptor> subMeshes);

    // The sub-mesh's indices (with its base vertex added). Out of range: empty, with an error.
    std::vector<std::uint32_t> GetIndices(int subMesh) const;
    // Replaces the sub-mesh's indices; later sub-meshes move along the index buffer. Refused,
    // with an error and nothing changed, when an index reaches past the vertices or the
    // sub-mesh does not exist (sub-mesh == subMeshCount appends one).
    bool SetIndices(std::span<const std::uint32_t> indices, MeshTopology topology, int subMesh);
    bool SetTriangles(std::span<const std::uint32_t> triangles, int subMesh) {
        return SetIndices(triangles, MeshTopology::Triangles, subMesh);
    }
    // Every sub-mesh's triangles, in sub-mesh order.
    std::vector<std::uint32_t> triangles() const;

    // Mesh-space box of the vertices; set by RecalculateBounds (and by the setters of vertices
    // and indices) or by hand.
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds);
    // The mesh's box from its vertices and each sub-mesh's box from the vertices it reaches.
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted sum of the triangles around it.
    void RecalculateNormals();

    // Empties everything; keepVertexLayout is accepted for the familiar signature and means
    // nothing here (arrays have no separate layout).
    void Clear(bool keepVertexLayout = true);

    // Replaces this mesh with the combined entries. With mergeSubMeshes every entry's indices
    // join one sub-mesh; without, each entry becomes its own sub-mesh, in entry order. Every
    // entry brings all vertices of its mesh (as entries often name sub-meshes of one mesh).
    // With useMatrices positions, normals and tangents move by the entry's transform and the
    // bind poses follow, so skinning gives the same result. Bone indices are shifted past the
    // bind poses of the entries before, and bind poses are appended in entry order: the
    // combined mesh wants the concatenation of the entries' bone lists. An attribute some
    // entries lack is filled with zeros (colours with white). Entries without a mesh or with a
    // sub-mesh out of range are skipped with a warning.
    void CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes = true,
                       bool useMatrices = true);

    // Whether the arrays agree: every attribute empty or of vertexCount entries, every index
    // (plus base vertex) below vertexCount, every range inside the index buffer, bone indices
    // below the bind pose count and weights finite. False with the first problem.
    bool Validate(std::string& error) const;

    // Moves on with every change; starts at 1.
    std::uint64_t version() const { return version_; }

  private:
    void Changed() { ++version_; }
    // The part of a range inside the index buffer: ranges set by hand may reach past it.
    std::span<const std::uint32_t> IndicesOf(const SubMeshDescriptor& range) const;

    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec4> tangents_;
    std::vector<glm::vec2> uv_;
    std::vector<glm::vec2> uv2_;
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<glm::mat4> bindposes_;
    std::vector<std::uint32_t> indices_;
    std::vector<SubMeshDescriptor> subMeshes_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
