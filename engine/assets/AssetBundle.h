#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/AssetNameTable.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleIndex.h"
#include "engine/scene/SlotList.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/AsyncOperation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AssetBundle;
class SceneAsset;

// A bundle load in progress. Completes in the next asset pump (the next frame).
class AssetBundleCreateRequest : public AsyncOperation {
  public:
    // Null until done, and when the load failed (error() says why).
    AssetBundle* assetBundle() const { return bundle_.Get(); }

  private:
    friend class AssetBundle;
    WeakRef<AssetBundle> bundle_;
};

// An asset load in progress. Completes in the next asset pump (the next frame). An unload of the
// bundle before then leaves it done with nothing.
class AssetBundleRequest : public AsyncOperation {
  public:
    // The asset asked for (for sub-asset loads, the first of allAssets), or null.
    Asset* asset() const;
    std::vector<Asset*> allAssets() const;

  private:
    friend class AssetBundle;
    std::vector<WeakRef<Asset>> assets_;
};

// A loaded asset bundle (format in docs/bundle-format.md). Bundles live in a process-wide table by
// name: loading a second bundle of a name already loaded is refused, as the engines do, until the
// first is unloaded. The table owns the bundle; the bundle owns the assets it loads. Main thread only.
//
// Asset names match without regard to case, either as the full stored path
// ("assets/ui/panelloading.prefab") or as its file name with or without extension ("PanelLoading").
// Loading the same asset twice gives the same object until it is destroyed or the bundle unloaded.
class AssetBundle : public Object {
  public:
    // Null with the reason (logged, and copied to `error` when given) when the bytes are not a bundle
    // or the name is taken. `source` names the origin in messages.
    static AssetBundle* LoadFromFile(const std::string& path, std::string* error = nullptr);
    static AssetBundle* LoadFromMemory(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                                       std::string_view source = "memory");
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<std::uint8_t> bytes);

    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    static AssetBundle* FindLoaded(std::string_view name);
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    ~AssetBundle() override;

    bool isLoaded() const { return loaded_; }
    // A bundle of scenes only (no other asset).
    bool isStreamedSceneAssetBundle() const;

    bool Contains(std::string_view name) const;
    // Stored names of the non-scene assets, in index order.
    std::vector<std::string> GetAllAssetNames() const;
    // Scene paths, in index order.
    std::vector<std::string> GetAllScenePaths() const;
    // The scene whose path or last path segment is `nameOrPath` (case kept), or null.
    SceneAsset* FindScene(std::string_view nameOrPath);

    // Null (and a log line) when the name is unknown, the payload is damaged, or nothing of the asset
    // is of `type`. A request for a sprite from a texture asset gives its first sprite; a request for
    // a texture from a sprite asset gives the sprite's texture. Of several assets sharing the name,
    // the first that holds something of `type` answers.
    Asset* LoadAsset(std::string_view name, AssetType type = AssetType::Any);
    template <typename T>
    T* LoadAsset(std::string_view name, AssetType type) {
        return dynamic_cast<T*>(LoadAsset(name, type));
    }
    // The asset and everything it carries (a texture and its sprites), those of `type` only.
    std::vector<Asset*> LoadAssetWithSubAssets(std::string_view name, AssetType type = AssetType::Any);
    std::vector<Asset*> LoadAllAssets(AssetType type = AssetType::Any);

    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string name, AssetType type = AssetType::Any);
    std::shared_ptr<AssetBundleRequest> LoadAssetWithSubAssetsAsync(std::string name,
                                                                    AssetType type = AssetType::Any);
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(AssetType type = AssetType::Any);

    // Leaves the table (the name is free again) and closes the archive. With unloadAllLoadedObjects
    // every asset loaded from it is destroyed; without, they stay alive, owned by the AssetRegistry.
    // The bundle object itself reads as destroyed and is freed by the next asset pump.
    void Unload(bool unloadAllLoadedObjects);

  protected:
    void DestroyNow() override;

  private:
    struct Loaded {
        bool attempted = false;
        std::unique_ptr<Asset> main;
        std::vector<std::unique_ptr<Asset>> subAssets;
    };

    AssetBundle(std::string name, BundleIndex index, std::unique_ptr<BundleArchive> archive);

    static AssetBundle* Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string_view source,
                             std::string* error);

    const BundleAssetEntry* FindEntry(std::string_view name, std::size_t* position) const;
    // The entry `name` finds for a load of `type`: among assets sharing a short name, the first in
    // index order that holds something of that type.
    const BundleAssetEntry* FindEntry(std::string_view name, AssetType type, std::size_t* position) const;
    // Builds the entry's objects once; false when its payload cannot be read.
    bool Materialise(std::size_t position);
    bool Build(const BundleAssetEntry& entry, Loaded& loaded, std::string& error);
    std::vector<Asset*> Collect(const Loaded& loaded, AssetType type) const;
    Asset* Pick(const BundleAssetEntry& entry, const Loaded& loaded, AssetType type) const;
    void ReleaseLoaded(Loaded& loaded, bool destroy);
    std::shared_ptr<AssetBundleRequest> Defer(std::function<std::vector<Asset*>(AssetBundle&)> work);

    BundleIndex index_;
    // Made at the first lookup: a Lua bundle of thousands of scripts is read name by name.
    mutable AssetNameTable names_;
    std::unique_ptr<BundleArchive> archive_;
    std::vector<Loaded> loadedObjects_;
    bool loaded_ = true;
    // Its key and place in the table of loaded bundles.
    std::string tableKey_;
    int tableSlot_ = -1;

  public:
    struct TableSlot {
        static int& Of(AssetBundle* bundle) { return bundle->tableSlot_; }
    };
};

}  // namespace engine
