// GCharacter's Combine: the body mesh rebuilt from the body and every worn skinned part.
#include "character/BoneManager.h"
#include "character/CombinedSkin.h"
#include "character/GCharacter.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

#include <memory>

using character_detail::CombineLists;
using engine::Log;

namespace {

// A vertex names its bones with 16 bits.
constexpr std::size_t kMaxCombinedBones = 65535;

}  // namespace

void GCharacter::AppendPart(const PartInfo& info, bool reportMissing, CombineLists& lists) const {
    // One entry per sub-mesh, each with the renderer's material of that number, so the combined
    // mesh's sub-meshes and the material list stay in step: materials past the sub-meshes are
    // not drawn by the renderer either, and a sub-mesh past the materials has none.
    const engine::Mesh* mesh = info.ci.mesh.Get();
    const int subMeshes = mesh != nullptr ? mesh->subMeshCount() : 0;
    for (int sub = 0; sub < subMeshes; ++sub) {
        lists.entries.push_back({mesh, sub, glm::mat4(0.0f)});
        lists.materials.push_back(static_cast<std::size_t>(sub) < info.mats.size()
                                      ? info.mats[static_cast<std::size_t>(sub)].Get()
                                      : nullptr);
    }
    // The bone list pairs with the bind poses: a mesh that adds nothing brings no bones, and
    // bones past the mesh's bind poses skin nothing.
    const std::size_t bindposes = subMeshes > 0 ? mesh->bindposes().size() : 0;
    std::vector<int> slots(bindposes, character_detail::CombinedSkin::kLeftOut);
    for (std::size_t b = 0; b < info.bonesName.size(); ++b) {
        auto found = mainBones.find(info.bonesName[b]);
        if (found == mainBones.end()) {
            if (reportMissing) {
                Log::Info("not part bone:" + info.bonesName[b]);
            }
        } else if (b < bindposes) {
            slots[b] = static_cast<int>(lists.bones.size());
            lists.bones.push_back(found->second.Get());
        }
    }
    if (subMeshes > 0) {
        lists.skin.AddMesh(slots, static_cast<std::size_t>(mesh->vertexCount()), subMeshes);
    }
}

void GCharacter::Combine() {
    if (!RequireInit("Combine")) {
        return;
    }
    engine::SkinnedMeshRenderer* smr = rootSMR.Get();
    if (smr == nullptr) {
        Log::Error("GCharacter.Combine: " + name() + " has no rootSMR");
        return;
    }
    CombineLists lists;
    AppendPart(bodyPartInfo, false, lists);
    for (const std::optional<std::vector<PartInfo>>& slot : allPart) {
        if (!slot) {
            continue;
        }
        for (const PartInfo& info : *slot) {
            AppendPart(info, true, lists);
        }
    }
    // One index past the list may be taken for the vertices of bones left out, and the bind poses
    // CombineMeshes appends must all be nameable while it shifts the indices: more would wrap and
    // skin vertices by the wrong bones.
    if (lists.bones.size() >= kMaxCombinedBones) {
        Log::Error(engine::Concat("GCharacter.Combine: ", name(), " would have ", lists.bones.size(),
                                  " bones, more than the ", kMaxCombinedBones - 1,
                                  " a combined mesh can name; the character keeps its mesh"));
        return;
    }
    if (lists.skin.appendedBindposes() > kMaxCombinedBones + 1) {
        Log::Error(engine::Concat("GCharacter.Combine: the meshes of ", name(), " have ",
                                  lists.skin.appendedBindposes(),
                                  " bind poses with their sub-meshes, more than the ", kMaxCombinedBones + 1,
                                  " a combined mesh can name; the character keeps its mesh"));
        return;
    }
    // At once, not at the end of the frame: a character re-dressed many times in one frame keeps
    // one combined mesh.
    if (engine::Mesh* previous = tempMesh.Get()) {
        engine::Object::DestroyImmediate(previous);
    }
    engine::Mesh* combined =
        engine::AssetRegistry::Adopt(std::make_unique<engine::Mesh>(name() + " (combined)"));
    tempMesh = combined;
    smr->SetSharedMesh(combined);
    combined->CombineMeshes(lists.entries, /*mergeSubMeshes=*/false, /*useMatrices=*/false);
    lists.skin.Apply(*combined, static_cast<int>(lists.bones.size()));
    smr->SetBones(lists.bones);
    smr->SetSharedMaterials(lists.materials);
    if (Swaykit::BoneManager* manager = boneManager.Get()) {
        manager->Refersh();
    }
}
