/*
 * Stores a mesh as parallel vertex arrays, one shared index buffer and sub-mesh ranges into that
 * buffer, and edits, combines and checks them. Setters replace their data and end in Changed(),
 * directly or through RecalculateBounds. The attribute setters do not compare lengths, so arrays
 * may disagree while a mesh is being built; Validate reports what is still inconsistent. IndicesOf
 * clamps a range to the buffer, and the editing and recalculating methods read through it. A
 * stored index names a vertex after its range's baseVertex is added. SetIndices checks against the
 * current vertices, so those must be set first.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Keeps a combined attribute as long as the combined vertex array. If one source mesh has uv and a
// second, with 3 vertices, has none, the second adds 3 fill values. A source array of the wrong
// length is replaced by fill as well. wanted is false when no source has the attribute, and out
// then stays empty.
template <typename T>
void AppendOrFill(std::vector<T>& out, const std::vector<T>& source, std::size_t count, bool wanted,
                  const T& fill) {
    if (!wanted) {
        return;
    }
    if (source.size() == count) {
        out.insert(out.end(), source.begin(), source.end());
    } else {
        out.insert(out.end(), count, fill);
    }
}

// An empty attribute means the mesh does not have it, which is valid; a partly filled one is not.
template <typename T>
bool SizeAgrees(const std::vector<T>& attribute, std::size_t vertexCount, const char* name,
                std::string& error) {
    if (attribute.empty() || attribute.size() == vertexCount) {
        return true;
    }
    error = Concat(name, " has ", attribute.size(), " entries for ", vertexCount, " vertices");
    return false;
}

// Takes a signed 64-bit index so that a negative sub-mesh number, or an index plus a negative
// baseVertex, is caught before the cast to unsigned would make it huge.
bool InRange(std::int64_t index, std::size_t count) {
    return index >= 0 && static_cast<std::uint64_t>(index) < count;
}

}  // namespace

Mesh::Mesh(std::string name) : Asset(AssetType::Mesh, std::move(name)) {}

// Clamps both ends to the buffer. With 6 indices, a range starting at 4 with count 5 gives the
// last 2, and one starting at 9 gives an empty span at the end. The span points into indices_, so
// it must not be used after that vector changes. Callers also subtract indices_.data() from it to
// recover the clamped offset.
std::span<const std::uint32_t> Mesh::IndicesOf(const SubMeshDescriptor& range) const {
    const std::size_t first = std::min<std::size_t>(range.indexStart, indices_.size());
    const std::size_t last = std::min<std::size_t>(first + range.indexCount, indices_.size());
    return {indices_.data() + first, last - first};
}

// Refreshes the bounds of the mesh and its sub-meshes, since both derive from positions. Normals,
// uv and the other attributes keep their old length.
void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    normals_ = std::move(normals);
    Changed();
}

void Mesh::SetTangents(std::vector<glm::vec4> tangents) {
    tangents_ = std::move(tangents);
    Changed();
}

void Mesh::SetUV(std::vector<glm::vec2> uv) {
    uv_ = std::move(uv);
    Changed();
}

void Mesh::SetUV2(std::vector<glm::vec2> uv2) {
    uv2_ = std::move(uv2);
    Changed();
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    Changed();
}

void Mesh::SetBoneWeights(std::vector<BoneWeight> weights) {
    boneWeights_ = std::move(weights);
    Changed();
}

void Mesh::SetBindposes(std::vector<glm::mat4> bindposes) {
    bindposes_ = std::move(bindposes);
    Changed();
}

// A negative count is taken as 0, which drops the ranges and the indices.
void Mesh::SetSubMeshCount(int count) {
    count = std::max(count, 0);
    // Cuts the buffer at the furthest end of the ranges that stay. With ranges 0..6 and 6..12 and
    // a count of 1, end is 6 and the last 6 indices go. The clamped spans keep end within the
    // buffer, so resize here can shrink it but not grow it.
    if (count < subMeshCount()) {
        // Ranges are kept in index order, so the first dropped range starts the tail to cut.
        std::uint32_t end = 0;
        for (int i = 0; i < count; ++i) {
            const std::span<const std::uint32_t> kept = IndicesOf(subMeshes_[i]);
            end = std::max(end, static_cast<std::uint32_t>(kept.data() - indices_.data() + kept.size()));
        }
        indices_.resize(end);
    }
    // Used when the count grows: an added range starts at the end of the buffer, where SetIndices
    // will insert its indices.
    SubMeshDescriptor empty;
    empty.indexStart = static_cast<std::uint32_t>(indices_.size());
    subMeshes_.resize(static_cast<std::size_t>(count), empty);
    Changed();
}

// Takes the data unchecked; ranges or indices that reach too far are clamped or skipped by the
// bounds and normals passes and reported by Validate.
void Mesh::SetIndexBuffer(std::vector<std::uint32_t> indices, std::vector<SubMeshDescriptor> subMeshes) {
    indices_ = std::move(indices);
    subMeshes_ = std::move(subMeshes);
    RecalculateBounds();
}

// Returns a copy with baseVertex already added, so the values index the vertex array directly:
// stored index 2 with baseVertex 100 comes back as 102. An unknown sub-mesh logs an error and
// gives an empty list.
std::vector<std::uint32_t> Mesh::GetIndices(int subMesh) const {
    if (!InRange(subMesh, subMeshes_.size())) {
        Log::Error(Concat("Mesh '", name(), "': sub-mesh ", subMesh, " out of range (", subMeshCount(),
                          " sub-meshes)"));
        return {};
    }
    const SubMeshDescriptor& range = subMeshes_[subMesh];
    const std::span<const std::uint32_t> part = IndicesOf(range);
    std::vector<std::uint32_t> out(part.begin(), part.end());
    for (std::uint32_t& index : out) {
        index = static_cast<std::uint32_t>(static_cast<std::int64_t>(index) + range.baseVertex);
    }
    return out;
}

// subMesh may equal the current count, which appends a new sub-mesh. The new indices may be longer
// or shorter than the old ones; later ranges move to fit.
bool Mesh::SetIndices(std::span<const std::uint32_t> indices, MeshTopology topology, int subMesh) {
    if (subMesh < 0 || subMesh > subMeshCount()) {
        Log::Error(Concat("Mesh '", name(), "': sub-mesh ", subMesh, " out of range (", subMeshCount(),
                          " sub-meshes)"));
        return false;
    }
    // Checked before anything is changed, so a refused call leaves the mesh as it was.
    for (std::uint32_t index : indices) {
        if (index >= vertices_.size()) {
            Log::Error(Concat("Mesh '", name(), "': index ", index, " is out of bounds (", vertexCount(),
                              " vertices)"));
            return false;
        }
    }
    // The new range is added before the reference below is taken, because push_back may move the
    // vector's storage.
    if (subMesh == subMeshCount()) {
        SubMeshDescriptor added;
        added.indexStart = static_cast<std::uint32_t>(indices_.size());
        subMeshes_.push_back(added);
    }
    SubMeshDescriptor& range = subMeshes_[subMesh];
    // A range set by hand may reach past the buffer; only what lies inside it is replaced.
    const std::span<const std::uint32_t> old = IndicesOf(range);
    // The offset must be worked out before the erase, while old still points into the live buffer.
    range.indexStart = static_cast<std::uint32_t>(old.data() - indices_.data());
    range.indexCount = static_cast<std::uint32_t>(old.size());
    const auto first = indices_.begin() + range.indexStart;
    indices_.erase(first, first + range.indexCount);
    indices_.insert(indices_.begin() + range.indexStart, indices.begin(), indices.end());
    // Ranges that began at or after the old end slide by the size difference. With A at 0..6 and B
    // at 6..12, giving A 3 indices makes shift -3 and B starts at 3. range.indexCount must hold
    // the old size until this loop is done, which is why it is updated afterwards.
    const std::int64_t shift = static_cast<std::int64_t>(indices.size()) - range.indexCount;
    for (SubMeshDescriptor& other : subMeshes_) {
        if (&other != &range && other.indexStart >= range.indexStart + range.indexCount) {
            other.indexStart = static_cast<std::uint32_t>(other.indexStart + shift);
        }
    }
    range.indexCount = static_cast<std::uint32_t>(indices.size());
    range.topology = topology;
    // The indices given were checked as plain vertex numbers, so an earlier offset must not be
    // added to them.
    range.baseVertex = 0;
    RecalculateBounds();
    return true;
}

// Joins the triangle sub-meshes in order, with baseVertex applied by GetIndices; lines, points and
// other topologies are left out.
std::vector<std::uint32_t> Mesh::triangles() const {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < subMeshCount(); ++i) {
        if (subMeshes_[i].topology == MeshTopology::Triangles) {
            const std::vector<std::uint32_t> part = GetIndices(i);
            out.insert(out.end(), part.begin(), part.end());
        }
    }
    return out;
}

// Bounds set by hand last until the next RecalculateBounds, which SetVertices, SetIndexBuffer,
// SetIndices and CombineMeshes run. The sub-mesh bounds are not touched.
void Mesh::SetBounds(const Bounds& bounds) {
    bounds_ = bounds;
    Changed();
}

// The mesh box covers the whole vertex array, including vertices no index names; a sub-mesh box
// covers the vertices its indices reach. Growth starts from a zero-size box on the first point, so
// a mesh far from the origin does not get a box stretched back to it.
void Mesh::RecalculateBounds() {
    bounds_ = Bounds();
    if (!vertices_.empty()) {
        bounds_ = Bounds(vertices_[0], glm::vec3(0.0f));
        for (const glm::vec3& v : vertices_) {
            bounds_.Encapsulate(v);
        }
    }
    for (SubMeshDescriptor& range : subMeshes_) {
        range.bounds = Bounds();
        bool first = true;
        for (std::uint32_t index : IndicesOf(range)) {
            const std::int64_t vertex = index + std::int64_t{range.baseVertex};
            // Indices set through SetIndexBuffer may point past the vertices; they are left out of
            // the box.
            if (!InRange(vertex, vertices_.size())) {
                continue;
            }
            if (first) {
                range.bounds = Bounds(vertices_[vertex], glm::vec3(0.0f));
                first = false;
            }
            range.bounds.Encapsulate(vertices_[vertex]);
        }
    }
    Changed();
}

// Sums the unnormalised face vectors at each corner, so a large triangle pulls a shared vertex's
// normal more than a small one. Vertices duplicated at the same position are not merged, which
// keeps a hard edge there. Tangents are left as they are.
void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(vertices_.size(), glm::vec3(0.0f));
    for (const SubMeshDescriptor& range : subMeshes_) {
        if (range.topology != MeshTopology::Triangles) {
            continue;
        }
        const std::span<const std::uint32_t> part = IndicesOf(range);
        // Steps by whole triangles and ignores one or two leftover indices: with 7 indices, i
        // takes 0 and 3, and 6 + 2 < 7 fails. Writing it as i + 2 also avoids the unsigned wrap of
        // size() - 2 on an empty range.
        for (std::size_t i = 0; i + 2 < part.size(); i += 3) {
            std::int64_t corner[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                corner[k] = part[i + k] + std::int64_t{range.baseVertex};
                valid = valid && InRange(corner[k], vertices_.size());
            }
            if (!valid) {
                continue;
            }
            // Clockwise triangles face the viewer in a left-handed world: (b - a) x (c - a)
            // points out of the front face, its length twice the area.
            const glm::vec3 a = vertices_[corner[0]];
            const glm::vec3 face = glm::cross(vertices_[corner[1]] - a, vertices_[corner[2]] - a);
            for (std::int64_t vertex : corner) {
                normals[vertex] += face;
            }
        }
    }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        // A vertex in no valid triangle, or whose faces cancel out, gets a zero normal instead of
        // a division by zero.
        n = length > 1e-20f ? n / length : glm::vec3(0.0f);
    }
    normals_ = std::move(normals);
    Changed();
}

void Mesh::Clear(bool /*keepVertexLayout*/) {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    boneWeights_.clear();
    bindposes_.clear();
    indices_.clear();
    subMeshes_.clear();
    bounds_ = Bounds();
    Changed();
}

// Joins one sub-mesh per entry into this mesh. Results are built in local arrays and moved in at
// the end, so this mesh may itself be one of the sources. An entry brings the whole vertex array
// of its mesh, not just the vertices its sub-mesh uses, so a mesh listed twice is stored twice.
void Mesh::CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes, bool useMatrices) {
    std::vector<const CombineInstance*> entries;
    bool hasNormals = false, hasTangents = false, hasUv = false, hasUv2 = false, hasColors = false,
         hasWeights = false;
    for (const CombineInstance& entry : combine) {
        if (entry.mesh == nullptr || !InRange(entry.subMeshIndex, entry.mesh->subMeshes_.size())) {
            Log::Warning(Concat("Mesh '", name(), "': combine entry ", &entry - combine.data(),
                                entry.mesh == nullptr ? " has no mesh" : " names a sub-mesh the mesh lacks",
                                "; skipped"));
            continue;
        }
        // This first pass finds which attributes at least one usable entry has; the second pass
        // needs that to know where to fill.
        entries.push_back(&entry);
        const Mesh& m = *entry.mesh;
        hasNormals = hasNormals || !m.normals_.empty();
        hasTangents = hasTangents || !m.tangents_.empty();
        hasUv = hasUv || !m.uv_.empty();
        hasUv2 = hasUv2 || !m.uv2_.empty();
        hasColors = hasColors || !m.colors_.empty();
        hasWeights = hasWeights || !m.boneWeights_.empty();
    }

    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec4> tangents;
    std::vector<glm::vec2> uv, uv2;
    std::vector<Color> colors;
    std::vector<BoneWeight> weights;
    std::vector<glm::mat4> bindposes;
    std::vector<std::uint32_t> indices;
    std::vector<SubMeshDescriptor> subMeshes;
    for (const CombineInstance* entry : entries) {
        const Mesh& m = *entry->mesh;
        const std::size_t count = m.vertices_.size();
        // Offsets for this entry, taken before its data is appended. After 4 vertices and 3 bind
        // poses, the next entry's index 2 becomes 6 (its baseVertex being 0) and its bone 1
        // becomes 4.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        const auto boneBase = static_cast<std::uint16_t>(bindposes.size());
        const glm::mat4 matrix = useMatrices ? entry->transform : glm::mat4(1.0f);
        const glm::mat3 linear(matrix);
        // The inverse transpose keeps normals perpendicular under uneven scale. Scaling x by 2
        // turns surface direction (1, -1, 0) into (2, -1, 0) and normal (1, 1, 0) into (0.5, 1,
        // 0), whose dot product is still 0.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        for (const glm::vec3& v : m.vertices_) {
            vertices.push_back(glm::vec3(matrix * glm::vec4(v, 1.0f)));
        }
        const std::size_t normalStart = normals.size();
        AppendOrFill(normals, m.normals_, count, hasNormals, glm::vec3(0.0f));
        const std::size_t tangentStart = tangents.size();
        AppendOrFill(tangents, m.tangents_, count, hasTangents, glm::vec4(0.0f));
        if (useMatrices) {
            for (std::size_t i = normalStart; i < normals.size(); ++i) {
                const glm::vec3 n = normalMatrix * normals[i];
                // Zero normals used as fill stay zero; normalising them would divide by zero.
                normals[i] = glm::length(n) > 0.0f ? glm::normalize(n) : n;
            }
            for (std::size_t i = tangentStart; i < tangents.size(); ++i) {
                // A tangent lies in the surface, so it moves with the plain linear part; w is
                // carried over unchanged.
                const glm::vec3 t = linear * glm::vec3(tangents[i]);
                tangents[i] = glm::vec4(glm::length(t) > 0.0f ? glm::normalize(t) : t, tangents[i].w);
            }
        }
        AppendOrFill(uv, m.uv_, count, hasUv, glm::vec2(0.0f));
        AppendOrFill(uv2, m.uv2_, count, hasUv2, glm::vec2(0.0f));
        AppendOrFill(colors, m.colors_, count, hasColors, Color::white());
        const std::size_t weightStart = weights.size();
        AppendOrFill(weights, m.boneWeights_, count, hasWeights, BoneWeight{});
        // Filled weights are shifted as well, which does no harm because Validate ignores the bone
        // of a zero weight.
        for (std::size_t i = weightStart; i < weights.size(); ++i) {
            weights[i].boneIndex += glm::u16vec4(boneBase);
        }
        // The vertex now sits at matrix * v, so the bind pose must first undo the matrix.
        const glm::mat4 unplace = glm::inverse(matrix);
        for (const glm::mat4& bindpose : m.bindposes_) {
            bindposes.push_back(bindpose * unplace);
        }

        const SubMeshDescriptor& range = m.subMeshes_[entry->subMeshIndex];
        // When merging, the first entry opens the single range and gives it its topology;
        // otherwise an entry opens its own.
        if (!mergeSubMeshes || subMeshes.empty()) {
            SubMeshDescriptor added;
            added.indexStart = static_cast<std::uint32_t>(indices.size());
            added.topology = range.topology;
            subMeshes.push_back(added);
        }
        for (std::uint32_t index : m.IndicesOf(range)) {
            indices.push_back(static_cast<std::uint32_t>(index + std::int64_t{range.baseVertex} + base));
        }
        // Counted from the start of the open range, so a merged range grows with the entries: two
        // of 6 indices leave it at 6, then 12.
        subMeshes.back().indexCount =
            static_cast<std::uint32_t>(indices.size()) - subMeshes.back().indexStart;
    }

    vertices_ = std::move(vertices);
    normals_ = std::move(normals);
    tangents_ = std::move(tangents);
    uv_ = std::move(uv);
    uv2_ = std::move(uv2);
    colors_ = std::move(colors);
    boneWeights_ = std::move(weights);
    bindposes_ = std::move(bindposes);
    indices_ = std::move(indices);
    subMeshes_ = std::move(subMeshes);
    RecalculateBounds();
}

// Stops at the first problem and describes it in error; on success error is not written.
bool Mesh::Validate(std::string& error) const {
    const std::size_t count = vertices_.size();
    if (!SizeAgrees(normals_, count, "normals", error) || !SizeAgrees(tangents_, count, "tangents", error) ||
        !SizeAgrees(uv_, count, "uv", error) || !SizeAgrees(uv2_, count, "uv2", error) ||
        !SizeAgrees(colors_, count, "colors", error) ||
        !SizeAgrees(boneWeights_, count, "boneWeights", error)) {
        return false;
    }
    for (std::size_t s = 0; s < subMeshes_.size(); ++s) {
        const SubMeshDescriptor& range = subMeshes_[s];
        // Added in 64 bits, since in 32 bits a start of 4294967295 with count 2 would wrap to 1
        // and pass. The loop below relies on this check when it reads indices_ directly.
        if (std::uint64_t{range.indexStart} + range.indexCount > indices_.size()) {
            error = Concat("sub-mesh ", s, " reaches index ",
                           std::uint64_t{range.indexStart} + range.indexCount, " of ", indices_.size());
            return false;
        }
        for (std::uint32_t i = 0; i < range.indexCount; ++i) {
            const std::int64_t vertex = indices_[range.indexStart + i] + std::int64_t{range.baseVertex};
            if (!InRange(vertex, count)) {
                error = Concat("sub-mesh ", s, " names vertex ", vertex, " of ", count);
                return false;
            }
        }
    }
    for (std::size_t v = 0; v < boneWeights_.size(); ++v) {
        const BoneWeight& w = boneWeights_[v];
        for (int k = 0; k < 4; ++k) {
            // isfinite is needed beside the sign test because NaN < 0 is false.
            if (!std::isfinite(w.weight[k]) || w.weight[k] < 0.0f) {
                error = Concat("vertex ", v, " has bone weight ", w.weight[k]);
                return false;
            }
            // A slot of weight 0 may hold any bone number; the number is compared with the bind
            // poses when the slot has influence.
            if (w.weight[k] > 0.0f && w.boneIndex[k] >= bindposes_.size()) {
                error = Concat("vertex ", v, " names bone ", w.boneIndex[k], " of ", bindposes_.size(),
                               " bind poses");
                return false;
            }
        }
    }
    return true;
}

}  // namespace engine
