/*
 * Keeps a renderer's materials in two forms: names set by a template wait in pendingRefs_, and
 * ResolvePending() turns them into slots_ when materials are first asked for. Code that works on
 * slots_ as materials has to resolve first, while assigning a whole list discards the waiting
 * names. materials() and material() then replace shared materials in the slots by copies that the
 * renderer owns. Enabling and disabling maintain the list behind enabledRenderers().
 */
#include "engine/render/Renderer.h"

#include "engine/assets/AssetReferences.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ObjectLists.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"

namespace engine {

Renderer::~Renderer() = default;

// Const getters call this, which is why the slots and the pending state are mutable.
void Renderer::ResolvePending() const {
    if (!pending_) {
        return;
    }
    pending_ = false;
    slots_.clear();
    for (const AssetRef& ref : pendingRefs_) {
        // One slot is added per name whatever the lookup yields, so slot numbers keep matching the
        // sub-meshes.
        slots_.emplace_back(AssetLookup::Resolve<Material>(ref, AssetType::Material));
    }
    pendingRefs_.clear();
}

std::vector<AssetRef> Renderer::sharedMaterialRefs() const {
    // Names still waiting are returned as they were set, without looking up a material. Once
    // resolved, they are read back from the materials, and a slot whose material is gone gives an
    // empty name.
    if (pending_) {
        return pendingRefs_;
    }
    std::vector<AssetRef> out;
    out.reserve(slots_.size());
    for (const auto& slot : slots_) {
        out.push_back({slot.Get() != nullptr ? slot.Get()->name() : std::string()});
    }
    return out;
}

namespace {

EnabledList<Renderer>& Enabled() {
    static EnabledList<Renderer> renderers;
    return renderers;
}

}  // namespace

void Renderer::OnEnable() {
    Enabled().Add(this);
}

void Renderer::OnDisable() {
    Enabled().Remove(this);
}

std::vector<Renderer*> Renderer::enabledRenderers() {
    return Enabled().Get();
}

void Renderer::SetSharedMaterialRefs(const std::vector<AssetRef>& refs) {
    // slots_ keeps its old content until the next ResolvePending(), which replaces it whole.
    pendingRefs_ = refs;
    pending_ = true;
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(bones_.size());
    for (const auto& bone : bones_) {
        // Destroyed bones stay in the list as null: vertex weights name bones by index, and
        // skipping one would shift those after it.
        out.push_back(bone.Get());
    }
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    bones_.assign(bones.begin(), bones.end());
}

std::vector<Material*> Renderer::sharedMaterials() const {
    ResolvePending();
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (const auto& slot : slots_) {
        out.push_back(slot.Get());
    }
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    // Names left pending would overwrite the new slots at the next ResolvePending(). Own copies
    // are kept, so a list that contains some of them remains valid.
    pending_ = false;
    pendingRefs_.clear();
    slots_.assign(materials.begin(), materials.end());
}

Material* Renderer::sharedMaterial() const {
    ResolvePending();
    return slots_.empty() ? nullptr : slots_.front().Get();
}

void Renderer::SetSharedMaterial(Material* material) {
    // Resolving first keeps the template's other slots: with three names waiting, slot 0 is
    // replaced and slots 1 and 2 remain.
    ResolvePending();
    if (slots_.empty()) {
        slots_.emplace_back(material);
    } else {
        slots_.front() = material;
    }
}

bool Renderer::IsOwnCopy(const Material* material) const {
    for (const auto& copy : ownCopies_) {
        if (copy.get() == material) {
            return true;
        }
    }
    return false;
}

// Needs resolved names and a slot below slots_.size(). The first call replaces a shared material
// by a copy; the next finds that copy in the slot and returns it, so repeated calls do not copy
// again.
Material* Renderer::OwnCopyOf(size_t slot) {
    Material* current = slots_[slot].Get();
    if (current == nullptr || IsOwnCopy(current)) {
        return current;
    }
    // Slots refer to materials weakly, so ownCopies_ is what keeps the copy alive. Nothing here
    // removes copies from it; they last as long as the renderer.
    ownCopies_.push_back(Material::Instantiate(*current));
    Material* copy = ownCopies_.back().get();
    slots_[slot] = copy;
    return copy;
}

std::vector<Material*> Renderer::materials() {
    ResolvePending();
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        out.push_back(OwnCopyOf(i));
    }
    return out;
}

Material* Renderer::material() {
    ResolvePending();
    // Only slot 0 gets its own copy; the other slots go on sharing theirs.
    return slots_.empty() ? nullptr : OwnCopyOf(0);
}

namespace {

// Live renderers hold the materials in their slots (Resources::UnloadUnusedAssets).
const int kMaterialsHeld = AssetReferences::AddSource([](const AssetReferences::Visit& visit) {
    AssetReferences::ForEachLive<Renderer>([&](const Renderer& renderer) {
        // sharedMaterials() resolves waiting names, so a renderer whose materials were not yet
        // used reports them too. Empty slots are visited as null.
        for (Material* material : renderer.sharedMaterials()) {
            visit(material);
        }
    });
});

}  // namespace

}  // namespace engine

using engine::MeshRenderer;
using engine::Renderer;
using engine::SkinnedMeshRenderer;

// Templates name materials and meshes by asset name; the renderers look them up on first use.
TV_REFLECT(Renderer, "Renderer", engine::Component) {
    type.Property("enabled", &Renderer::enabled, &Renderer::SetEnabled)
        .Property("sharedMaterials", &Renderer::sharedMaterialRefs, &Renderer::SetSharedMaterialRefs);
}

TV_REFLECT(MeshRenderer, "MeshRenderer", Renderer) {}

// Bones and the root bone are node references: instantiating a template points them at the
// copies of the bones inside the new tree.
TV_REFLECT(SkinnedMeshRenderer, "SkinnedMeshRenderer", Renderer) {
    // The mesh is exchanged as a name, like the materials, while bones and root bone are exchanged
    // as Transform pointers.
    type.Property("sharedMesh", &SkinnedMeshRenderer::sharedMeshRef, &SkinnedMeshRenderer::SetSharedMeshRef)
        .Property("bones", &SkinnedMeshRenderer::bones, &SkinnedMeshRenderer::SetBones)
        .Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone);
}
