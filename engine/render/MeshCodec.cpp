/*
 * Turns a Mesh into one flat byte payload and back. Encode writes a header of counts, an attribute
 * mask and the bounds, then the arrays back to back; Decode reads the same fields in the same
 * order, so the two must change together. Decode gathers the arrays as plain vectors, checks them
 * and scales the bone weights, and returns the mesh it builds from them once Mesh::Validate
 * accepts it. Failures come back as null with the reason in the error string.
 */
#include "engine/render/MeshCodec.h"

#include <bit>
#include <cmath>

#include "engine/assets/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace engine {

static_assert(std::endian::native == std::endian::little, "asset payloads are stored little-endian");
// Bytes per element of the stored arrays: 4 * 2 + 4 * 4, 4 * 4 and 16 * 4. A member added to one
// of these types would change the format, so the build stops here first.
static_assert(sizeof(BoneWeight) == 24 && sizeof(Color) == 16 && sizeof(glm::mat4) == 64);

namespace {

// Four characters and the literal's terminating zero.
constexpr char kTag[5] = "TVMS";

// The bit positions are part of the stored format: renumbering them would make existing payloads
// read the wrong array. Positions have no bit because they are written in any case.
enum Attribute : std::uint32_t {
    kNormals = 1u << 0,
    kTangents = 1u << 1,
    kUv = 1u << 2,
    kUv2 = 1u << 3,
    kColors = 1u << 4,
    kBoneWeights = 1u << 5,
    // 64 - 1 = 63, bits 0 to 5. A new attribute must raise this shift too, or Decode refuses its
    // payloads.
    kKnownAttributes = (1u << 6) - 1,
};

// Tests nothing itself: the caller decides from the mask. Decode takes the element count from the
// header.
template <typename T>
void PutIf(BinaryWriter& out, const std::vector<T>& values) {
    out.PutArray(std::span<const T>(values));
}

// An absent attribute counts as success and leaves `out` empty, which is how Mesh marks an
// attribute it does not have.
template <typename T>
bool GetIf(BinaryReader& in, std::uint32_t attributes, std::uint32_t bit, std::uint32_t count,
           std::vector<T>& out) {
    return (attributes & bit) == 0 || in.GetArray(out, count);
}

// `values` must point to `count` floats; with a count of 0 it is not read, so the data() of an
// empty vector will do.
bool Finite(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// What a number past a float's range or a NaN would spoil for every frame the mesh is drawn: its
// place, its skinning and its culling. Names the first such field, or null.
const char* NotFinite(const std::vector<glm::vec3>& vertices, const std::vector<glm::mat4>& bindposes,
                      const glm::vec3& center, const glm::vec3& extents) {
    // The first problem found wins, so positions are reported before bind poses and bind poses
    // before bounds.
    if (!Finite(reinterpret_cast<const float*>(vertices.data()), vertices.size() * 3)) {
        return "vertex position";
    }
    if (!Finite(reinterpret_cast<const float*>(bindposes.data()), bindposes.size() * 16)) {
        return "bind pose";
    }
    if (!Finite(&center.x, 3) || !Finite(&extents.x, 3)) {
        return "bounds";
    }
    return nullptr;
}

// Skinning blends the bone matrices by the weights as they are: weights that do not add up to 1
// shrink or grow the vertex about the origin. Exporters store them rounded, so they are scaled
// to add up to 1 rather than refused; a vertex without any weight is left as it is.
void NormalizeWeights(std::vector<BoneWeight>& weights) {
    for (BoneWeight& vertex : weights) {
        // In double: four weights near a float's limit add up past it.
        const double sum = double{vertex.weight.x} + vertex.weight.y + vertex.weight.z + vertex.weight.w;
        // Weights 0.5, 0.25, 0.25, 0.25 add up to 1.25 and become 0.4, 0.2, 0.2, 0.2. A NaN sum
        // fails the first test and an infinite one the second; such weights stay as they are for
        // Mesh::Validate to judge.
        if (sum > 0.0 && std::isfinite(sum) && sum != 1.0) {
            vertex.weight = glm::vec4(glm::dvec4(vertex.weight) / sum);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> MeshCodec::Encode(const Mesh& mesh) {
    BinaryWriter out;
    PutPayloadHeader(out, kTag, kVersion);
    const auto count = static_cast<std::uint32_t>(mesh.vertexCount());
    // An attribute whose length differs from the vertex count is left out without an error: 100
    // vertices with 99 normals are written as a mesh without normals.
    auto has = [count](const auto& values, std::uint32_t bit) {
        return !values.empty() && values.size() == count ? bit : 0u;
    };
    const std::uint32_t attributes = has(mesh.normals(), kNormals) | has(mesh.tangents(), kTangents) |
                                     has(mesh.uv(), kUv) | has(mesh.uv2(), kUv2) |
                                     has(mesh.colors(), kColors) | has(mesh.boneWeights(), kBoneWeights);
    out.Put(count);
    out.Put(attributes);
    out.Put(static_cast<std::uint32_t>(mesh.subMeshCount()));
    out.Put(static_cast<std::uint32_t>(mesh.indices().size()));
    out.Put(static_cast<std::uint32_t>(mesh.bindposes().size()));
    out.Put(mesh.bounds().center());
    out.Put(mesh.bounds().extents());
    PutIf(out, mesh.vertices());
    if (attributes & kNormals)
        PutIf(out, mesh.normals());
    if (attributes & kTangents)
        PutIf(out, mesh.tangents());
    if (attributes & kUv)
        PutIf(out, mesh.uv());
    if (attributes & kUv2)
        PutIf(out, mesh.uv2());
    if (attributes & kColors)
        PutIf(out, mesh.colors());
    if (attributes & kBoneWeights)
        PutIf(out, mesh.boneWeights());
    PutIf(out, mesh.bindposes());
    // Four 32-bit fields, 16 bytes a range, which Decode relies on in its size check. The range's
    // own bounds are not stored, as setting the index buffer computes them again.
    for (const SubMeshDescriptor& range : mesh.subMeshes()) {
        out.Put(range.indexStart);
        out.Put(range.indexCount);
        out.Put(static_cast<std::uint32_t>(range.topology));
        out.Put(range.baseVertex);
    }
    PutIf(out, mesh.indices());
    return std::move(out.bytes());
}

std::unique_ptr<Mesh> MeshCodec::Decode(const std::string& name, std::span<const std::uint8_t> bytes,
                                        std::string& error) {
    BinaryReader in(bytes);
    if (!CheckPayloadHeader(in, kTag, kVersion, "mesh", error)) {
        return nullptr;
    }
    const auto vertexCount = in.Get<std::uint32_t>();
    const auto attributes = in.Get<std::uint32_t>();
    const auto subMeshCount = in.Get<std::uint32_t>();
    const auto indexCount = in.Get<std::uint32_t>();
    const auto bindposeCount = in.Get<std::uint32_t>();
    const auto center = in.Get<glm::vec3>();
    const auto extents = in.Get<glm::vec3>();
    // Comes before the counts are used: those of a truncated header mean nothing.
    if (!in.ok()) {
        error = "mesh header is cut short";
        return nullptr;
    }
    // An unknown bit stands for an array of unknown element size, so nothing stored after it could
    // be located.
    if ((attributes & ~kKnownAttributes) != 0) {
        error = Concat("mesh names unknown vertex attributes (mask ", attributes, ")");
        return nullptr;
    }

    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec4> tangents;
    std::vector<glm::vec2> uv, uv2;
    std::vector<Color> colors;
    std::vector<BoneWeight> weights;
    std::vector<glm::mat4> bindposes;
    // The results of these reads are not tested one by one; the in.ok() after the indices covers
    // them.
    in.GetArray(vertices, vertexCount);
    GetIf(in, attributes, kNormals, vertexCount, normals);
    GetIf(in, attributes, kTangents, vertexCount, tangents);
    GetIf(in, attributes, kUv, vertexCount, uv);
    GetIf(in, attributes, kUv2, vertexCount, uv2);
    GetIf(in, attributes, kColors, vertexCount, colors);
    GetIf(in, attributes, kBoneWeights, vertexCount, weights);
    in.GetArray(bindposes, bindposeCount);
    std::vector<SubMeshDescriptor> subMeshes;
    // 16 is the stored size of one range. Testing it before the resize keeps a damaged count from
    // causing a huge allocation.
    if (!in.Fits(subMeshCount, 16)) {
        error = Concat("mesh of ", subMeshCount, " sub-meshes is cut short");
        return nullptr;
    }
    subMeshes.resize(subMeshCount);
    for (SubMeshDescriptor& range : subMeshes) {
        range.indexStart = in.Get<std::uint32_t>();
        range.indexCount = in.Get<std::uint32_t>();
        const auto topology = in.Get<std::uint32_t>();
        range.baseVertex = in.Get<std::int32_t>();
        // Compared at 32 bits, before the cast to the 8-bit enum: 256 would otherwise wrap to 0
        // and pass as Triangles.
        if (topology > static_cast<std::uint32_t>(MeshTopology::Points)) {
            error = Concat("sub-mesh ", &range - subMeshes.data(), " has unknown topology ", topology);
            return nullptr;
        }
        range.topology = static_cast<MeshTopology>(topology);
    }
    std::vector<std::uint32_t> indices;
    in.GetArray(indices, indexCount);
    if (!in.ok()) {
        error = Concat("mesh of ", vertexCount, " vertices and ", indexCount,
                       " indices is cut short at byte ", in.position(), " of ", bytes.size());
        return nullptr;
    }
    // The counts must use up the payload exactly; leftover bytes mean that the two disagree.
    if (!in.AtEnd()) {
        error = Concat("mesh payload has ", in.remaining(), " bytes after its end");
        return nullptr;
    }

    // Comes before the mesh is built, so its boxes are not computed from a NaN position.
    if (const char* problem = NotFinite(vertices, bindposes, center, extents)) {
        error = Concat("mesh ", problem, " is not a finite number");
        return nullptr;
    }
    NormalizeWeights(weights);

    auto mesh = std::make_unique<Mesh>(name);
    // Vertices go in ahead of the index buffer, whose sub-mesh boxes are computed from them.
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTangents(std::move(tangents));
    mesh->SetUV(std::move(uv));
    mesh->SetUV2(std::move(uv2));
    mesh->SetColors(std::move(colors));
    mesh->SetBoneWeights(std::move(weights));
    mesh->SetBindposes(std::move(bindposes));
    // Bounds are computed before validation; they skip indices that reach past the vertices.
    mesh->SetIndexBuffer(std::move(indices), std::move(subMeshes));
    std::string problem;
    // Catches what byte counts cannot show, such as an index past the vertices or a range past the
    // index buffer.
    if (!mesh->Validate(problem)) {
        error = "mesh is inconsistent: " + problem;
        return nullptr;
    }
    // The stored box replaces the one the setters computed, so bounds set by hand survive the
    // round trip. This has to follow those setters, or they would overwrite it.
    Bounds bounds;
    bounds.SetCenter(center);
    bounds.SetExtents(extents);
    mesh->SetBounds(bounds);
    return mesh;
}

}  // namespace engine
