/*
 * Opens asset bundles, keeps them in a process-wide table and serves loads from them until they
 * are unloaded. File and memory loads both end in Open, which checks the archive, index, payload
 * names and bundle name before it registers anything. A load resolves a name to an index position,
 * has Materialise build the objects at that position, then filters them by type. The asynchronous
 * forms queue the same synchronous calls on the asset pump. Unloading passes loaded assets and the
 * bundle itself to AssetRegistry, so their memory outlives the call.
 */
#include "engine/assets/AssetBundle.h"

#include "engine/assets/AssetPump.h"
#include "engine/assets/DenseNodeAllocator.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Log.h"
#include "engine/core/StringHash.h"

#include <sys/stat.h>
#include <cstdio>
#include <functional>

namespace engine {

namespace {

// A bundle file larger than this is refused before it is read.
constexpr std::uint64_t kMaxBundleFileBytes = 2ull << 30;

// The loaded bundles: owned by name for the lookup every load and script makes, and kept in load
// order for listing. Both add and remove in O(1), so thousands of bundles cost no more each.
struct BundleTable {
    // The map owns the bundles. Its hash and equality accept a string_view, so FindLoaded needs no
    // temporary string.
    std::unordered_map<std::string, std::unique_ptr<AssetBundle>, StringHash, std::equal_to<>,
                       DenseNodeAllocator<std::pair<const std::string, std::unique_ptr<AssetBundle>>>>
        byName;
    // Holds plain pointers to what byName owns, so a bundle must leave this list before it is
    // freed.
    detail::SlotList<AssetBundle, AssetBundle::TableSlot> inOrder;
};

BundleTable& Table() {
    static BundleTable table;
    return table;
}

// Always returns false and logs the message even when the caller passes no `error`.
bool Refuse(std::string_view source, const std::string& reason, std::string* error) {
    const std::string message = Concat("Failed to load asset bundle from ", source, ": ", reason);
    Log::Error(message);
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

// On failure `reason` is set and `out` may hold a partial read. An empty file succeeds with no
// bytes, which leaves its rejection to the archive check in Open.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& reason) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        reason = "no such file";
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxBundleFileBytes) {
        reason = Concat("the file is ", info.st_size, " bytes, over the limit of ", kMaxBundleFileBytes);
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        reason = "the file cannot be opened";
        return false;
    }
    out.resize(static_cast<std::size_t>(info.st_size));
    const std::size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file);
    std::fclose(file);
    // A file that shrank after the stat call gives a short read, which is refused rather than
    // passed on with a tail of zeros.
    if (got != out.size()) {
        reason = "the file cannot be read";
        return false;
    }
    return true;
}

// "assets/ui/PanelLoading.prefab" -> "PanelLoading.prefab"
std::string_view FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Skips references whose asset has since been destroyed, so the answer can move on to a later
// asset of the same request.
Asset* AssetBundleRequest::asset() const {
    for (const auto& ref : assets_) {
        if (Asset* found = ref.Get()) {
            return found;
        }
    }
    return nullptr;
}

std::vector<Asset*> AssetBundleRequest::allAssets() const {
    std::vector<Asset*> out;
    for (const auto& ref : assets_) {
        if (Asset* found = ref.Get()) {
            out.push_back(found);
        }
    }
    return out;
}

// Members are initialised in declaration order: index_ takes the index first, so loadedObjects_
// must be sized from index_ and not from the moved-from parameter. Each index entry gets one slot
// at the same position. `name` is copied into Object before tableKey_ takes it.
AssetBundle::AssetBundle(std::string name, BundleIndex index, std::unique_ptr<BundleArchive> archive)
    : Object(name),
      index_(std::move(index)),
      archive_(std::move(archive)),
      loadedObjects_(index_.assets.size()),
      tableKey_(std::move(name)) {}

AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                               std::string_view source, std::string* error) {
    auto archive = std::make_unique<BundleArchive>();
    std::string reason;
    if (!archive->Open(std::move(bytes), reason)) {
        Refuse(source, Concat("it is not an asset bundle: ", reason), error);
        return nullptr;
    }
    std::vector<std::uint8_t> indexBytes;
    if (!archive->Read(BundleIndex::kEntryName, BundleIndex::kMaxIndexBytes, indexBytes, reason)) {
        Refuse(source, Concat("it is not an asset bundle: ", reason), error);
        return nullptr;
    }
    BundleIndex index;
    const std::string_view indexText(reinterpret_cast<const char*>(indexBytes.data()), indexBytes.size());
    if (!BundleIndex::Parse(indexText, index, reason)) {
        Refuse(source, Concat("bad index: ", reason), error);
        return nullptr;
    }
    // Every payload must exist in the archive before the bundle is accepted. The payload contents
    // are not read here, so a damaged one shows up only when its asset is loaded.
    for (const BundleAssetEntry& entry : index.assets) {
        if (!archive->Has(entry.payload)) {
            Refuse(source, Concat("the payload \"", entry.payload, "\" of \"", entry.name, "\" is missing"),
                   error);
            return nullptr;
        }
    }
    // This check has to precede the insertion below: emplace does not replace an existing key, so
    // a duplicate would stay in inOrder without being held in the map.
    if (FindLoaded(index.name) != nullptr) {
        Refuse(source, Concat("another bundle named \"", index.name, "\" is already loaded; unload it first"),
               error);
        return nullptr;
    }
    // Copied out first because the index is moved into the constructor on the next line.
    std::string name = index.name;
    auto* bundle = new AssetBundle(name, std::move(index), std::move(archive));
    Table().inOrder.PushBack(bundle);
    Table().byName.emplace(std::move(name), bundle);
    // Its scenes become loadable by name through the scene manager.
    AssetPump::Install();
    return bundle;
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    std::string reason;
    if (!ReadFile(path, *bytes, reason)) {
        Refuse(path, reason, error);
        return nullptr;
    }
    return Open(std::move(bytes), path, error);
}

AssetBundle* AssetBundle::LoadFromMemory(std::span<const std::uint8_t> bytes, std::string* error,
                                         std::string_view source) {
    return Open(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), source, error);
}

// Nothing is read until the pump runs the closure, so a missing file or a taken name is reported
// through the request and not by this call. If two queued requests open bundles of the same name,
// the first to run gets it and the second fails. The closure shares ownership of the request,
// which keeps it alive if the caller drops it.
std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string path) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    AssetPump::Defer([request, path = std::move(path)] {
        std::string error;
        request->bundle_ = LoadFromFile(path, &error);
        request->bundle_.IsUnset() ? request->Fail(std::move(error)) : request->Complete();
    });
    return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<std::uint8_t> bytes) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    // Shared ownership lets the closure be copied without copying the bytes, and Open receives the
    // same buffer.
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    AssetPump::Defer([request, shared] {
        std::string error;
        request->bundle_ = Open(shared, "memory", &error);
        request->bundle_.IsUnset() ? request->Fail(std::move(error)) : request->Complete();
    });
    return request;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    return Table().inOrder.view();
}

AssetBundle* AssetBundle::FindLoaded(std::string_view name) {
    const auto& byName = Table().byName;
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second.get();
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Iterates over a returned copy of the list, because Unload removes the bundle from the
    // table's own list on each pass. The copied pointers stay usable since Unload retires bundles
    // instead of freeing them.
    for (AssetBundle* bundle : GetAllLoadedAssetBundles()) {
        bundle->Unload(unloadAllObjects);
    }
}

// An index with no assets gives false, as does one non-scene entry among scenes.
bool AssetBundle::isStreamedSceneAssetBundle() const {
    bool anyScene = false;
    for (const BundleAssetEntry& entry : index_.assets) {
        if (entry.type != AssetType::Scene) {
            return false;
        }
        anyScene = true;
    }
    return anyScene;
}

// Builds the name table on first use and looks up the lower-cased name. `position` is written only
// on a match.
const BundleAssetEntry* AssetBundle::FindEntry(std::string_view name, std::size_t* position) const {
    if (!names_.built()) {
        names_.Build(index_.assets);
    }
    const std::size_t found = names_.Find(ToLowerAscii(name));
    if (found == AssetNameTable::npos) {
        return nullptr;
    }
    if (position != nullptr) {
        *position = found;
    }
    return &index_.assets[found];
}

bool AssetBundle::Contains(std::string_view name) const {
    return loaded_ && FindEntry(name, nullptr) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const BundleAssetEntry& entry : index_.assets) {
        if (entry.type != AssetType::Scene) {
            names.push_back(entry.name);
        }
    }
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> paths;
    for (const BundleAssetEntry& entry : index_.assets) {
        if (entry.type == AssetType::Scene) {
            paths.push_back(entry.name);
        }
    }
    return paths;
}

// Compares with case kept and does not strip extensions: "levels/Main.scene" answers to
// "levels/Main.scene" and "Main.scene", but not to "Main" or "main.scene". The first match
// decides, so if its payload fails the result is null and no later scene is tried.
SceneAsset* AssetBundle::FindScene(std::string_view nameOrPath) {
    if (!loaded_) {
        return nullptr;
    }
    for (std::size_t i = 0; i < index_.assets.size(); ++i) {
        const BundleAssetEntry& entry = index_.assets[i];
        if (entry.type == AssetType::Scene &&
            (entry.name == nameOrPath || FileName(entry.name) == nameOrPath)) {
            return Materialise(i) ? static_cast<SceneAsset*>(loadedObjects_[i].main.get()) : nullptr;
        }
    }
    return nullptr;
}

// An unloaded bundle finds no entry, which also keeps Materialise from reading the closed archive.
// The result can still be null after a successful build, when Pick finds no live object of `type`.
Asset* AssetBundle::LoadAsset(std::string_view name, AssetType type) {
    std::size_t position = 0;
    const BundleAssetEntry* entry = loaded_ ? FindEntry(name, type, &position) : nullptr;
    if (entry == nullptr || !Materialise(position)) {
        return nullptr;
    }
    return Pick(*entry, loadedObjects_[position], type);
}

std::vector<Asset*> AssetBundle::LoadAssetWithSubAssets(std::string_view name, AssetType type) {
    std::size_t position = 0;
    const BundleAssetEntry* entry = loaded_ ? FindEntry(name, type, &position) : nullptr;
    if (entry == nullptr || !Materialise(position)) {
        return {};
    }
    return Collect(loadedObjects_[position], type);
}

std::vector<Asset*> AssetBundle::LoadAllAssets(AssetType type) {
    std::vector<Asset*> out;
    if (!loaded_) {
        return out;
    }
    for (std::size_t i = 0; i < index_.assets.size(); ++i) {
        // Scenes are left out, and an entry that fails to build is passed over so the remaining
        // ones still load.
        if (index_.assets[i].type == AssetType::Scene || !Materialise(i)) {
            continue;
        }
        for (Asset* asset : Collect(loadedObjects_[i], type)) {
            out.push_back(asset);
        }
    }
    return out;
}

// Shared path of the asynchronous asset loads. The closure holds the bundle weakly, so a pending
// request does not keep it alive; an unload before the pump runs makes the request fail. Work that
// finds nothing still completes the request, with an empty asset list.
std::shared_ptr<AssetBundleRequest> AssetBundle::Defer(
    std::function<std::vector<Asset*>(AssetBundle&)> work) {
    auto request = std::make_shared<AssetBundleRequest>();
    AssetPump::Defer([request, self = WeakRef<AssetBundle>(this), work = std::move(work)] {
        AssetBundle* bundle = self.Get();
        if (bundle == nullptr || !bundle->loaded_) {
            request->Fail("the asset bundle was unloaded before the load completed");
            return;
        }
        for (Asset* asset : work(*bundle)) {
            request->assets_.emplace_back(asset);
        }
        request->Complete();
    });
    return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string name, AssetType type) {
    return Defer([name = std::move(name), type](AssetBundle& bundle) {
        Asset* asset = bundle.LoadAsset(name, type);
        return asset != nullptr ? std::vector<Asset*>{asset} : std::vector<Asset*>{};
    });
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetWithSubAssetsAsync(std::string name,
                                                                             AssetType type) {
    return Defer([name = std::move(name), type](AssetBundle& bundle) {
        return bundle.LoadAssetWithSubAssets(name, type);
    });
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(AssetType type) {
    return Defer([type](AssetBundle& bundle) { return bundle.LoadAllAssets(type); });
}

// Empties one slot, either destroying its assets or handing the live ones to AssetRegistry. Both
// branches leave the pointers null, and clearing `attempted` lets Materialise build the slot
// again.
void AssetBundle::ReleaseLoaded(Loaded& loaded, bool destroy) {
    auto release = [destroy](std::unique_ptr<Asset>& asset) {
        if (asset == nullptr) {
            return;
        }
        // An asset its user already destroyed is retired even when the others are kept, so
        // AdoptAsset receives live ones only.
        if (destroy || asset->IsDestroyed()) {
            Object::DestroyImmediate(asset.get());
            AssetRegistry::Retire(std::unique_ptr<Object>(asset.release()));
        } else {
            AssetRegistry::AdoptAsset(std::move(asset));
        }
    };
    for (auto& sub : loaded.subAssets) {
        release(sub);
    }
    release(loaded.main);
    loaded.subAssets.clear();
    loaded.attempted = false;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!loaded_) {
        return;
    }
    // Cleared before any asset is released, so a nested Unload returns at once and lookups made
    // meanwhile find nothing.
    loaded_ = false;
    for (Loaded& loaded : loadedObjects_) {
        ReleaseLoaded(loaded, unloadAllLoadedObjects);
    }
    archive_->Close();
    MarkDestroying();
    ReleaseHandle();
    auto& table = Table();
    if (tableSlot_ >= 0) {
        table.inOrder.Remove(this);
    }
    // The pointer comparison makes sure the entry erased is this bundle's own and not another one
    // under the same key.
    if (const auto it = table.byName.find(tableKey_); it != table.byName.end() && it->second.get() == this) {
        // Ownership is taken out of the map before the erase, since erasing a node that still
        // owned the bundle would delete it while this method is running. Retire then holds it
        // until a later Collect.
        std::unique_ptr<AssetBundle> self = std::move(it->second);
        table.byName.erase(it);
        AssetRegistry::Retire(std::unique_ptr<Object>(self.release()));
    }
}

// Destroying a loaded bundle goes through Unload, so it also leaves the table and its assets are
// destroyed. Unload does the marking and handle release itself, hence the early return.
void AssetBundle::DestroyNow() {
    if (loaded_) {
        Unload(true);
        return;
    }
    Object::DestroyNow();
}

}  // namespace engine
