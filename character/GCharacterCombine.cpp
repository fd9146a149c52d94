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

using engine::Log;
using engine::Transform;

namespace {

constexpr std::size_t kMaxCombinedBones = 65535;

}  // namespace

void GCharacter::AppendPart(const PartInfo& info, bool reportMissing, std::vector<Transform*>& bones,
                            std::vector<engine::Material*>& materials,
                            character_detail::CombinedSkin& skin) const {
    for (const engine::WeakRef<engine::Material>& material : info.mats) {
        materials.push_back(material.Get());
    }
    // The bone list pairs with the bind poses: a mesh CombineMeshes skips brings no bones, and
    // bones past the mesh's bind poses skin nothing.
    const engine::Mesh* mesh = info.ci.mesh.Get();
    const bool combined =
        mesh != nullptr && info.ci.subMeshIndex >= 0 && info.ci.subMeshIndex < mesh->subMeshCount();
    const std::size_t bindposes = combined ? mesh->bindposes().size() : 0;
    std::vector<int> slots(bindposes, character_detail::CombinedSkin::kLeftOut);
    for (std::size_t b = 0; b < info.bonesName.size(); ++b) {
        auto found = mainBones.find(info.bonesName[b]);
        if (found == mainBones.end()) {
            if (reportMissing) {
                Log::Info("not part bone:" + info.bonesName[b]);
            }
        } else if (b < bindposes) {
            slots[b] = static_cast<int>(bones.size());
            bones.push_back(found->second.Get());
        }
    }
    skin.AddEntry(slots);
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
    std::vector<engine::CombineInstance> entries;
    std::vector<engine::Material*> materials;
    std::vector<Transform*> bones;
    character_detail::CombinedSkin skin;
    entries.push_back({bodyPartInfo.ci.mesh.Get(), bodyPartInfo.ci.subMeshIndex, glm::mat4(0.0f)});
    AppendPart(bodyPartInfo, false, bones, materials, skin);
    for (const std::optional<std::vector<PartInfo>>& slot : allPart) {
        if (!slot) {
            continue;
        }
        for (const PartInfo& info : *slot) {
            entries.push_back({info.ci.mesh.Get(), info.ci.subMeshIndex, glm::mat4(0.0f)});
            AppendPart(info, true, bones, materials, skin);
        }
    }
    // A vertex names its bones with 16 bits, and one index past the list may be taken for the
    // vertices of bones left out: a longer list would wrap and skin vertices by the wrong bones.
    if (bones.size() >= kMaxCombinedBones) {
        Log::Error(engine::Concat("GCharacter.Combine: ", name(), " would have ", bones.size(),
                                  " bones, more than the ", kMaxCombinedBones - 1,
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
    combined->CombineMeshes(entries, /*mergeSubMeshes=*/false, /*useMatrices=*/false);
    skin.Apply(*combined, static_cast<int>(bones.size()));
    smr->SetBones(bones);
    smr->SetSharedMaterials(materials);
    if (Swaykit::BoneManager* manager = boneManager.Get()) {
        manager->Refersh();
    }
}
