#include "character/CombinedSkin.h"

#include "engine/math/Glm.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <utility>

namespace character_detail {

namespace {

using Range = std::pair<std::size_t, std::size_t>;  // first vertex, count

template <typename T>
std::vector<T> Kept(const std::vector<T>& values, const std::vector<Range>& kept) {
    std::vector<T> out;
    if (values.empty()) {
        return out;
    }
    for (const auto& [start, count] : kept) {
        out.insert(out.end(), values.begin() + static_cast<std::ptrdiff_t>(start),
                   values.begin() + static_cast<std::ptrdiff_t>(start + count));
    }
    return out;
}

// Points every sub-mesh at its mesh's first copy of the vertices and drops the other copies;
// `weights` gets the bone weights that are kept. False, with nothing changed, when the mesh is not
// laid out as the blocks say.
bool FoldRepeats(std::span<const CombinedSkin::Block> blocks, engine::Mesh& combined,
                 std::vector<engine::BoneWeight>& weights) {
    const std::vector<engine::SubMeshDescriptor>& ranges = combined.subMeshes();
    std::size_t subMeshes = 0;
    std::size_t vertices = 0;
    for (const CombinedSkin::Block& block : blocks) {
        subMeshes += static_cast<std::size_t>(block.subMeshCount);
        vertices += block.vertexCount * static_cast<std::size_t>(block.subMeshCount);
    }
    if (subMeshes != ranges.size() || vertices != combined.vertices().size()) {
        return false;
    }
    for (const engine::SubMeshDescriptor& range : ranges) {
        if (std::size_t{range.indexStart} + range.indexCount > combined.indices().size()) {
            return false;
        }
    }
    std::vector<std::uint32_t> indices = combined.indices();
    std::vector<Range> kept;
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t sub = 0;
    for (const CombinedSkin::Block& block : blocks) {
        kept.emplace_back(from, block.vertexCount);
        for (int copy = 0; copy < block.subMeshCount; ++copy, ++sub) {
            const auto shift = static_cast<std::uint32_t>(from + copy * block.vertexCount - to);
            const engine::SubMeshDescriptor& range = ranges[sub];
            for (std::size_t i = range.indexStart; i < std::size_t{range.indexStart} + range.indexCount;
                 ++i) {
                indices[i] -= shift;
            }
        }
        from += block.vertexCount * static_cast<std::size_t>(block.subMeshCount);
        to += block.vertexCount;
    }
    // Indices first: the vertices' setter measures the sub-meshes by them.
    combined.SetIndexBuffer(std::move(indices), ranges);
    combined.SetVertices(Kept(combined.vertices(), kept));
    combined.SetNormals(Kept(combined.normals(), kept));
    combined.SetTangents(Kept(combined.tangents(), kept));
    combined.SetUV(Kept(combined.uv(), kept));
    combined.SetUV2(Kept(combined.uv2(), kept));
    combined.SetColors(Kept(combined.colors(), kept));
    weights = Kept(combined.boneWeights(), kept);
    return true;
}

}  // namespace

void CombinedSkin::AddMesh(std::span<const int> slots, std::size_t vertexCount, int subMeshCount) {
    if (subMeshCount <= 0) {
        return;
    }
    slots_.insert(slots_.end(), slots.begin(), slots.end());
    // CombineMeshes appends the bind poses again with each further sub-mesh; no vertex that stays
    // names them.
    slots_.insert(slots_.end(), slots.size() * static_cast<std::size_t>(subMeshCount - 1), kLeftOut);
    blocks_.push_back({vertexCount, subMeshCount});
    repeats_ = repeats_ || subMeshCount > 1;
}

void CombinedSkin::Apply(engine::Mesh& combined, int boneCount) const {
    std::vector<engine::BoneWeight> weights;
    const bool folded = repeats_ && FoldRepeats(blocks_, combined, weights);
    if (!folded) {
        // Every bone found, the usual case: the appended order is already the list's.
        bool everyBone = slots_.size() == static_cast<std::size_t>(boneCount) &&
                         combined.bindposes().size() == slots_.size();
        for (std::size_t i = 0; everyBone && i < slots_.size(); ++i) {
            everyBone = slots_[i] == static_cast<int>(i);
        }
        if (everyBone) {
            return;
        }
        weights = combined.boneWeights();
    }
    const std::vector<glm::mat4>& appended = combined.bindposes();
    std::vector<glm::mat4> bindposes(static_cast<std::size_t>(boneCount), glm::mat4(1.0f));
    for (std::size_t old = 0; old < slots_.size() && old < appended.size(); ++old) {
        if (slots_[old] != kLeftOut) {
            bindposes[static_cast<std::size_t>(slots_[old])] = appended[old];
        }
    }
    const auto held = static_cast<std::uint16_t>(boneCount);
    bool holds = false;
    for (engine::BoneWeight& vertex : weights) {
        for (int i = 0; i < 4; ++i) {
            const std::size_t old = vertex.boneIndex[i];
            const int slot = old < slots_.size() ? slots_[old] : kLeftOut;
            if (slot != kLeftOut) {
                vertex.boneIndex[i] = static_cast<std::uint16_t>(slot);
            } else if (vertex.weight[i] != 0.0f) {
                vertex.boneIndex[i] = held;
                holds = true;
            } else {
                vertex.boneIndex[i] = 0;
            }
        }
    }
    if (holds) {
        // The renderer moves a bind pose without a bone by its own matrix alone.
        bindposes.emplace_back(1.0f);
    }
    combined.SetBindposes(std::move(bindposes));
    combined.SetBoneWeights(std::move(weights));
}

}  // namespace character_detail
