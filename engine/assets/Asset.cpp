/*
 * Maps asset types to their text names and back through one table, and keeps the process-wide
 * store of assets that have no other owner. Adopted assets stay listed until they are destroyed,
 * while retired objects arrive already destroyed and only wait for their memory to be freed. Both
 * lists live in one shared state, and Collect is the step that drops dead entries from them. No
 * lock guards that state.
 */
#include "engine/assets/Asset.h"

#include <array>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr std::array<std::pair<AssetType, const char*>, 14> kTypeNames = {{
    {AssetType::Any, "any"},
    {AssetType::Text, "text"},
    {AssetType::Template, "template"},
    {AssetType::Scene, "scene"},
    {AssetType::Texture, "texture"},
    {AssetType::Sprite, "sprite"},
    {AssetType::Mesh, "mesh"},
    {AssetType::Material, "material"},
    {AssetType::Manifest, "manifest"},
    {AssetType::Font, "font"},
    {AssetType::Skeleton, "skeleton"},
    {AssetType::AnimationClip, "clip"},
    {AssetType::AnimatorController, "controller"},
    {AssetType::Shader, "shader"},
}};

struct RegistryState {
    std::vector<std::unique_ptr<Asset>> owned;
    std::vector<std::unique_ptr<Object>> retired;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

}  // namespace

const char* AssetTypeName(AssetType type) {
    // RenderTexture has a name but no row in kTypeNames, so ParseAssetType refuses
    // "rendertexture".
    if (type == AssetType::RenderTexture) {
        return "rendertexture";
    }
    for (const auto& [value, name] : kTypeNames) {
        if (value == type) {
            return name;
        }
    }
    return "unknown";
}

// The match is case-sensitive, and `out` keeps its old value on failure.
bool ParseAssetType(std::string_view text, AssetType& out) {
    for (const auto& [value, name] : kTypeNames) {
        if (text == name) {
            out = value;
            return true;
        }
    }
    return false;
}

void AssetRegistry::AdoptAsset(std::unique_ptr<Asset> asset) {
    if (asset != nullptr) {
        State().owned.push_back(std::move(asset));
    }
}

void AssetRegistry::Retire(std::unique_ptr<Object> object) {
    if (object != nullptr) {
        State().retired.push_back(std::move(object));
    }
}

void AssetRegistry::Collect() {
    RegistryState& state = State();
    // Runs before the swap below, so whatever these destructors retire is freed in the same pass.
    std::erase_if(state.owned, [](const std::unique_ptr<Asset>& asset) { return asset->IsDestroyed(); });
    // Freeing may retire more (an object's destructor releasing what it owns), so swap first.
    std::vector<std::unique_ptr<Object>> retired;
    retired.swap(state.retired);
    retired.clear();
}

// Destroyed assets remain in `owned` until the next Collect, so they are skipped here.
std::size_t AssetRegistry::Count() {
    std::size_t live = 0;
    for (const auto& asset : State().owned) {
        live += asset->IsDestroyed() ? 0 : 1;
    }
    return live;
}

std::vector<Asset*> AssetRegistry::Owned() {
    std::vector<Asset*> live;
    for (const auto& asset : State().owned) {
        if (!asset->IsDestroyed()) {
            live.push_back(asset.get());
        }
    }
    return live;
}

void AssetRegistry::Clear() {
    RegistryState& state = State();
    for (auto& asset : state.owned) {
        Object::DestroyImmediate(asset.get());
    }
    // Destructors run by the first pass may retire more objects after its swap; the second pass
    // frees those.
    Collect();
    Collect();
}

}  // namespace engine
