#pragma once

#include "engine/render/Mesh.h"

#include <cstddef>
#include <span>
#include <vector>

namespace engine {
class Material;
class Transform;
}  // namespace engine

namespace character_detail {

// Tidies a body mesh CombineMeshes built, one entry per sub-mesh of each worn mesh:
//
// - CombineMeshes copies all of a mesh's vertices (and bind poses) for every entry, so a mesh
//   of several sub-meshes would be skinned once per sub-mesh. Its later sub-meshes are pointed at
//   the first copy and the other copies go.
// - Its bind poses are kept in step with the character's bone list, which leaves out the bones
//   its skeleton lacks; left as they are, the bone indices of every later vertex would name the
//   wrong bone.
class CombinedSkin {
  public:
    static constexpr int kLeftOut = -1;

    // One worn mesh, in the order CombineMeshes takes them: for each of its bind poses the index
    // its bone has in the bone list, or kLeftOut; its vertex count; and how many entries (its
    // sub-meshes) name it.
    void AddMesh(std::span<const int> slots, std::size_t vertexCount, int subMeshCount);

    // Rewrites `combined` for a bone list of `boneCount`: each mesh's vertices once, the bind
    // poses of bones left out gone, vertices following their bones to the new indices, and a
    // vertex's share on a bone left out held at the renderer, as the renderer holds the vertices
    // of a missing bone: through one bind pose past the bone list, added only when some vertex
    // needs it.
    void Apply(engine::Mesh& combined, int boneCount) const;

    // The bind poses CombineMeshes will append, copies included.
    std::size_t appendedBindposes() const { return slots_.size(); }

    // One worn mesh's share of the combined mesh.
    struct Block {
        std::size_t vertexCount;
        int subMeshCount;
    };

  private:
    std::vector<int> slots_;
    std::vector<Block> blocks_;
    bool repeats_ = false;
};

// What Combine gathers from the body and the worn parts, in the order they are combined.
struct CombineLists {
    std::vector<engine::CombineInstance> entries;
    std::vector<engine::Material*> materials;
    std::vector<engine::Transform*> bones;
    CombinedSkin skin;
};

}  // namespace character_detail
