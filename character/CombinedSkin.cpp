#include "character/CombinedSkin.h"

#include "engine/math/Glm.h"
#include "engine/render/Mesh.h"

namespace character_detail {

void CombinedSkin::Apply(engine::Mesh& combined, int boneCount) const {
    // Every bone found, the usual case: the appended order is already the list's.
    bool everyBone =
        slots_.size() == static_cast<std::size_t>(boneCount) && combined.bindposes().size() == slots_.size();
    for (std::size_t i = 0; everyBone && i < slots_.size(); ++i) {
        everyBone = slots_[i] == static_cast<int>(i);
    }
    if (everyBone) {
        return;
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
    std::vector<engine::BoneWeight> weights = combined.boneWeights();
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
