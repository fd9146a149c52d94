#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/DenseNodeAllocator.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Delegate.h"
#include "engine/scene/Behaviour.h"
#include "engine/task/Task.h"
#include "resources/AssetBundleLoadAssetOperation.h"
#include "resources/AssetBundleLoadLevelOperation.h"
#include "resources/AssetBundleLoadOperation.h"
#include "resources/BundleKey.h"
#include "resources/LoadedAssetBundle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class AssetBundleManifest;
}

namespace TvFramework {

// Loads asset bundles by name, keeps one reference-counted copy of each, loads the bundles each one
// depends on (as the manifest of the build lists them, transitively), remembers failed downloads
// for the life of the process, and drives the load operations of assets, sub-assets and scenes.
//
// Its tables are class-wide: the static operations work without the component. The component is
// needed for the per-frame walk of the in-progress operations (its Update) and for the callback
// loaders, which run as stepped tasks on it. Main thread only. See docs/resources.md.
//
// Names: the loaders and UnloadAssetBundle lower-case bundle names (the asset loaders asset names
// too; scene names keep their case). Initialize's manifest bundle name, GetLoadedAssetBundle,
// IsAssetBundleDownloaded and Unload use names exactly as passed.
class AssetBundleManager : public engine::Behaviour {
    ENGINE_COMPONENT(AssetBundleManager)

  public:
    enum class LogMode { All = 0, JustErrors = 1 };
    enum class LogType { Info = 0, Warning = 1, Error = 2 };

    // Takes a bundle name, returns a URL. Scripts may add handlers; loading never calls them.
    using OverrideBaseDownloadingURLDelegate = std::function<std::string(const std::string& bundleName)>;
    // The callback of LoadAsyncPrefab, LoadAsyncSprite and the OnLoadAssetBundle* tasks: the loaded
    // object, or null when the bundle failed or holds no such asset. Lua: function(obj).
    using LoadedAction = std::function<void(engine::Object* object)>;
    // The callback of AsyncCallBack / OnCallBack. Lua: function().
    using CallBackAction = std::function<void()>;

    // GetLoadedAssetBundle's two results; for scripts, (bundle or nil, error or nil).
    struct LoadedAssetBundleLookup {
        std::shared_ptr<LoadedAssetBundle> bundle;
        std::optional<std::string> error;
    };

    using BundleTable = std::unordered_map<
        std::string, std::shared_ptr<LoadedAssetBundle>, BundleNameHash, BundleNameEqual,
        engine::DenseNodeAllocator<std::pair<const std::string, std::shared_ptr<LoadedAssetBundle>>>>;

    // Each loaded bundle's recorded dependencies (the manifest's full list, lower-cased).
    using DependencyTable = std::unordered_map<
        std::string, std::vector<std::string>, std::hash<std::string>, std::equal_to<std::string>,
        engine::DenseNodeAllocator<std::pair<const std::string, std::vector<std::string>>>>;

    static constexpr const char* kLogPrefix = "[AssetBundleManager] ";
    static constexpr const char* kManifestAssetName = "AssetBundleManifest";
    static constexpr const char* kInitializeError =
        "Please initialize AssetBundleManifest by calling AssetBundleManager.Initialize()";

    // ---- class-wide properties ----
    static LogMode logMode();
    static void SetLogMode(LogMode mode);
    // Kept for scripts; loading never consults them.
    static const std::vector<std::string>& ActiveVariants();
    static void SetActiveVariants(std::vector<std::string> variants);
    // Write-only for scripts: the manifest that every load takes its dependencies from.
    static void SetAssetBundleManifestObject(engine::AssetBundleManifest* manifest);
    // The manifest operation's form: the manifest counts as absent again once this manager lets go
    // of `bundleName` (the resource manager may keep the engine bundle, and so the object, alive).
    static void SetAssetBundleManifestObject(engine::AssetBundleManifest* manifest,
                                             const std::string& bundleName);
    static engine::Delegate<std::string(const std::string&)>& overrideBaseDownloadingURL();

    // ---- loading ----
    // Same as Initialize("AssetBundleManifest").
    static std::shared_ptr<AssetBundleLoadManifestOperation> Initialize();
    // Sets the search paths (patch data directory first, then the packaged content), starts loading
    // the manifest bundle and returns the operation that installs the manifest; null in editor
    // simulation mode. The boot waits for it before starting the scripts.
    static std::shared_ptr<AssetBundleLoadManifestOperation> Initialize(
        const std::string& manifestAssetBundleName);
    // Null only in editor simulation mode when the editor finds no such asset.
    static std::shared_ptr<AssetBundleLoadAssetOperation> LoadAssetAsync(std::string assetBundleName,
                                                                         std::string assetName,
                                                                         engine::AssetType type);
    // Null in editor simulation mode.
    static std::shared_ptr<AssetBundleLoadAssetOperationSubAssets> LoadSubAssetAsync(
        std::string assetBundleName, std::string assetName, engine::AssetType type);
    static std::shared_ptr<AssetBundleLoadOperation> LoadLevelAsync(std::string assetBundleName,
                                                                    std::string levelName, bool isAdditive);

    // The bundle, when it and every recorded dependency are loaded. A recorded download failure of
    // the bundle or of a dependency comes back as the error (and no bundle).
    static LoadedAssetBundleLookup GetLoadedAssetBundle(const std::string& assetBundleName);
    // The same answer without copies, for the operations that ask it every frame something
    // arrives: the bundle, or null with *error pointing at the recorded failure (or null). Both
    // stay valid until the tables next change.
    static const LoadedAssetBundle* FindReadyBundle(const BundleKey& assetBundle, const std::string** error);
    static bool IsAssetBundleDownloaded(const std::string& assetBundleName);
    // Drops one reference of that bundle only.
    static void Unload(const std::string& assetBundleName);
    // Drops one reference of the bundle and one of each recorded dependency.
    static void UnloadAssetBundle(std::string assetBundleName);

    // Accepted for scripts; bundle locations come only from Initialize.
    static void SetSourceAssetBundleURL(std::string absolutePath);
    // Reads the built-in text resource "AssetBundleServerURL".
    static void SetDevelopmentAssetBundleServer();

    // ---- the machinery (public for the operations, the tools and tests) ----
    static void LoadAssetBundle(const std::string& assetBundleName,
                                bool isLoadingAssetBundleManifest = false);
    // True when the name was already loaded or loading (one more reference taken).
    static bool LoadAssetBundleInternal(const std::string& assetBundleName,
                                        bool isLoadingAssetBundleManifest);
    static void LoadDependencies(const std::string& assetBundleName, bool isAlreadyProcessed);
    static void UnloadAssetBundleInternal(const std::string& assetBundleName);
    static void UnloadDependencies(const std::string& assetBundleName);
    static void Log(LogType logType, std::string_view text);

    // The per-frame step: advances every in-progress operation once, in list order; operations
    // appended meanwhile are reached in the same walk. The component's Update calls it.
    static void UpdateInProgressOperations();

    // Read-only views of the class-wide tables.
    static const BundleTable& LoadedAssetBundles();
    static const BundleTable& LoadingAssetBundles();
    static const std::unordered_map<std::string, std::string>& DownloadingErrors();
    static const DependencyTable& Dependencies();
    static const std::vector<std::shared_ptr<AssetBundleLoadOperation>>& InProgressOperations();
    static engine::AssetBundleManifest* AssetBundleManifestObject();
    static const std::string& DownloadingPath();
    static const std::string& BaseResPath();
    // Moves on whenever anything that GetLoadedAssetBundle answers from changes. Read it, never
    // write it.
    static inline std::uint64_t s_TablesVersion = 1;
    // Moves on whenever a listed operation could get another answer from its Update: the tables
    // changed or a fetch completed. The per-frame walk does not call an operation that went idle
    // (AssetBundleLoadOperation::idleEpoch) at the current epoch.
    static std::uint64_t WalkEpoch() { return s_TablesVersion + engine::UrlFetchService::CompletionCount(); }
    // Back to the state of a fresh process. Runs by itself at the end of every Runtime::Reset.
    static void ResetState();

    static bool IsSimulationMode();

    // ---- on the component ----
    engine::TaskHandle LoadAsyncPrefab(std::string assetBundleName, std::string assetName,
                                       LoadedAction action);
    engine::TaskHandle LoadAsyncSprite(std::string assetBundleName, std::string assetName,
                                       std::string spriteName, LoadedAction action);
    // Loads the asset only to bring its bundle into memory.
    engine::TaskHandle LoadPrefab(std::string assetBundleName, std::string assetName);
    // Loads the asset and calls `action` with it (a texture is handed over as a sprite covering it).
    engine::Task OnLoadAssetBundle(std::string assetBundleName, std::string assetName, LoadedAction action,
                                   engine::AssetType type);
    // Loads the sub-assets and calls `action` with the last one named spriteName (or null).
    engine::Task OnLoadAssetBundleMultipleSprite(std::string assetBundleName, std::string assetName,
                                                 std::string spriteName, LoadedAction action,
                                                 engine::AssetType type);
    engine::TaskHandle AsyncCallBack(CallBackAction action);
    // Waits one frame, then calls `action`.
    engine::Task OnCallBack(CallBackAction action);

    void Update() override;

  private:
    static void ProcessFinishedOperation(AssetBundleLoadOperation& operation);
    static void SetSearchPaths(std::string downloadingPath, std::string baseResPath);
    static void AppendOperation(std::shared_ptr<AssetBundleLoadOperation> operation);
};

}  // namespace TvFramework
