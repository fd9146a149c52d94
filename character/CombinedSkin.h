#pragma once

#include <span>
#include <vector>

namespace engine {
class Mesh;
}

namespace character_detail {

// Keeps a combined body mesh's bind poses in step with its bone list. CombineMeshes appends every
// entry's bind poses, while the character's bone list leaves out the bones its skeleton lacks;
// left as they are, the bone indices of every later vertex would name the wrong bone.
class CombinedSkin {
  public:
    static constexpr int kLeftOut = -1;

    // One combined entry's bind poses, in its order: the index its bone has in the bone list, or
    // kLeftOut. Entries in the order CombineMeshes takes them.
    void AddEntry(std::span<const int> slots) { slots_.insert(slots_.end(), slots.begin(), slots.end()); }

    // Rewrites `combined` for a bone list of `boneCount`: the bind poses of bones left out go,
    // vertices follow their bones to the new indices, and a vertex's share on a bone left out is
    // held at the renderer, as the renderer holds the vertices of a missing bone: through one
    // bind pose past the bone list, added only when some vertex needs it.
    void Apply(engine::Mesh& combined, int boneCount) const;

  private:
    std::vector<int> slots_;
};

}  // namespace character_detail
