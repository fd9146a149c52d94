#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/Task.h"
#include "resources/AssetBundleInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace TvFramework {

// The loader that scripts get node templates from. A request names a bundle and one or more assets;
// the manager fetches the bundle once (after the bundles it depends on), loads the assets
// asynchronously and hands them to the request's callback. Requests for a bundle that is still
// being fetched queue behind the first and are served in arrival order by one stepped task per
// bundle. Its tables are its own (nothing is shared with AssetBundleManager's). Main thread only.
// See docs/resources.md.
//
// Bundle names: "PublishAssets" is used as written, every other name in lower case. Asset names are
// used unchanged (bundles match them without regard to case).
class ResourceManager : public engine::Behaviour {
    ENGINE_COMPONENT(ResourceManager)

  public:
    // The loaded objects in the order of the names asked for; null where the bundle holds no such
    // asset.
    using AssetArray = std::vector<engine::Object*>;
    // Native callback of LoadPrefab.
    using SharpCallback = std::function<void(const AssetArray& objects)>;
    // Script callback of LoadLuaPrefab. The binding passes the array to the Lua function as its one
    // argument (an array of engine objects, nil entries included). Each callback is called at most
    // once and released right after the call.
    using LuaCallback = std::function<void(AssetArray objects)>;
    // Initialize's completion callback. Lua: function().
    using InitCallback = std::function<void()>;

    struct LoadAssetRequest {
        engine::AssetType assetType = engine::AssetType::Template;
        std::vector<std::string> assetNames;
        LuaCallback luaFunc;
        SharpCallback sharpFunc;
    };

    static constexpr const char* kManifestBundleName = "PublishAssets";

    // Sets the search paths (data directory first, then the packaged content) and loads the bundle
    // manifest from bundle manifestName; initOK (may be empty) runs once it is stored. It never
    // runs when the manifest bundle cannot be loaded.
    void Initialize(std::string manifestName, InitCallback initOK);
    void LoadPrefab(std::string abName, std::string assetName, SharpCallback func);
    void LoadPrefab(std::string abName, std::vector<std::string> assetNames, SharpCallback func);
    void LoadLuaPrefab(std::string abName, std::vector<std::string> assetNames, LuaCallback func);
    // One reference of the bundle and one of each recorded dependency.
    void UnloadAssetBundle(std::string abName);
    // A built-in resource by path, or null.
    static engine::Object* ResourceLoad(const std::string& name);

    // The bundle, when it and each recorded dependency are loaded.
    std::shared_ptr<AssetBundleInfo> GetLoadedAssetBundle(const std::string& abName) const;
    engine::AssetBundleManifest* assetBundleManifest() const { return m_AssetBundleManifest.Get(); }

    std::string m_BaseDownloadingURLDataPath;
    std::string m_BaseDownloadingURLResPath;
    engine::WeakRef<engine::AssetBundleManifest> m_AssetBundleManifest;
    std::unordered_map<std::string, std::vector<std::string>> m_Dependencies;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>> m_LoadedAssetBundles;
    std::unordered_map<std::string, std::string> m_LoadingAssetBundlesName;
    std::unordered_map<std::string, std::vector<std::shared_ptr<LoadAssetRequest>>> m_LoadRequests;

    static std::string GetRealAssetPath(const std::string& abName);

    void OnDestroy() override;

  private:
    void LoadAsset(engine::AssetType type, std::string abName, std::vector<std::string> assetNames,
                   SharpCallback action, LuaCallback func);
    void LoadSimulated(const std::string& bundle, LoadAssetRequest& request);
    engine::Task OnLoadAsset(std::string abName, engine::AssetType type);
    engine::Task OnLoadAssetBundle(std::string abName, engine::AssetType type);
    engine::Task LoadDependencies(std::vector<std::string> dependencies, engine::AssetType type);
    bool AnyNeededFetchRunning(const std::string& abName) const;
    std::vector<std::string> MissingDependencies(const std::string& abName) const;
    void UnloadAssetBundleInternal(const std::string& name);
    // Unloads a loaded bundle that neither a reference nor a serving task holds.
    void UnloadIfUnused(const std::string& name);

    // The bundles a serving task uses (its own and its recorded dependencies), held for the life of
    // the task; the last hold of a bundle whose count fell to 0 meanwhile unloads it.
    class ServingHold {
      public:
        explicit ServingHold(ResourceManager& owner) : owner_(owner) {}
        ServingHold(const ServingHold&) = delete;
        ServingHold& operator=(const ServingHold&) = delete;
        ~ServingHold();
        void Add(const std::string& name);

      private:
        ResourceManager& owner_;
        std::vector<std::string> names_;
    };
    void UnloadDependencies(const std::string& name);

    // References owed to bundles that another task was fetching when a dependent took its
    // dependencies; paid when that fetch stores the bundle, so each dependent's later release
    // gives back a reference it really took.
    std::unordered_map<std::string, int> m_PendingDependencyCounts;
    // Serving tasks holding each bundle (see ServingHold).
    std::unordered_map<std::string, int> m_ServingHolds;
};

}  // namespace TvFramework
