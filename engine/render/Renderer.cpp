#include "engine/render/Renderer.h"

#include "engine/render/Material.h"

namespace engine {

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (const auto& slot : slots_) {
        out.push_back(slot.Get());
    }
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    slots_.assign(materials.begin(), materials.end());
}

Material* Renderer::sharedMaterial() const {
    return slots_.empty() ? nullptr : slots_.front().Get();
}

void Renderer::SetSharedMaterial(Material* material) {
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

Material* Renderer::OwnCopyOf(size_t slot) {
    Material* current = slots_[slot].Get();
    if (current == nullptr || IsOwnCopy(current)) {
        return current;
    }
    ownCopies_.push_back(Material::Instantiate(*current));
    Material* copy = ownCopies_.back().get();
    slots_[slot] = copy;
    return copy;
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        out.push_back(OwnCopyOf(i));
    }
    return out;
}

Material* Renderer::material() {
    return slots_.empty() ? nullptr : OwnCopyOf(0);
}

}  // namespace engine
