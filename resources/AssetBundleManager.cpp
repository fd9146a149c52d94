#include "resources/AssetBundleManager.h"

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/WeakRef.h"
#include "resources/ResourcePaths.h"
#include "shell/RuntimeEnv.h"

namespace TvFramework {
namespace {

struct State {
    AssetBundleManager::LogMode logMode = AssetBundleManager::LogMode::All;
    std::vector<std::string> activeVariants;
    engine::WeakRef<engine::AssetBundleManifest> manifest;
    // The bundle the manifest operation took the manifest from; empty when a script set it.
    std::string manifestBundle;
    std::string downloadingPath;
    std::string baseResPath;
    AssetBundleManager::BundleTable loaded;
    AssetBundleManager::BundleTable loading;
    std::unordered_map<std::string, std::string> downloadingErrors;
    std::vector<std::shared_ptr<AssetBundleLoadOperation>> inProgress;
    // Beside each listed operation, the epoch at which it went idle (its idleEpoch() after its
    // last call), so that a frame in which nothing arrived reads this one array and no operation.
    std::vector<std::uint64_t> inProgressIdle;
    AssetBundleManager::DependencyTable dependencies;
    engine::Delegate<std::string(const std::string&)> overrideBaseDownloadingURL;
    std::uint64_t resetCount = 0;
    bool walking = false;
};

State& S() {
    static State* state = [] {
        auto* created = new State();
        engine::Runtime::AddResetHandler([] { AssetBundleManager::ResetState(); });
        return created;
    }();
    return *state;
}

void TablesChanged() {
    ++AssetBundleManager::s_TablesVersion;
}

bool ManifestPresent() {
    return S().manifest.Get() != nullptr;
}

void AppendInProgress(State& state, std::shared_ptr<AssetBundleLoadOperation> operation) {
    state.inProgress.push_back(std::move(operation));
    state.inProgressIdle.push_back(0);
}

}  // namespace

// ---- properties ----

AssetBundleManager::LogMode AssetBundleManager::logMode() {
    return S().logMode;
}
void AssetBundleManager::SetLogMode(LogMode mode) {
    S().logMode = mode;
}
const std::vector<std::string>& AssetBundleManager::ActiveVariants() {
    return S().activeVariants;
}
void AssetBundleManager::SetActiveVariants(std::vector<std::string> variants) {
    S().activeVariants = std::move(variants);
}
void AssetBundleManager::SetAssetBundleManifestObject(engine::AssetBundleManifest* manifest) {
    S().manifest = manifest;
    S().manifestBundle.clear();
}
void AssetBundleManager::SetAssetBundleManifestObject(engine::AssetBundleManifest* manifest,
                                                      const std::string& bundleName) {
    S().manifest = manifest;
    S().manifestBundle = manifest != nullptr ? bundleName : std::string();
}
engine::AssetBundleManifest* AssetBundleManager::AssetBundleManifestObject() {
    return S().manifest.Get();
}
engine::Delegate<std::string(const std::string&)>& AssetBundleManager::overrideBaseDownloadingURL() {
    return S().overrideBaseDownloadingURL;
}

const AssetBundleManager::BundleTable& AssetBundleManager::LoadedAssetBundles() {
    return S().loaded;
}
const AssetBundleManager::BundleTable& AssetBundleManager::LoadingAssetBundles() {
    return S().loading;
}
const std::unordered_map<std::string, std::string>& AssetBundleManager::DownloadingErrors() {
    return S().downloadingErrors;
}
const AssetBundleManager::DependencyTable& AssetBundleManager::Dependencies() {
    return S().dependencies;
}
const std::vector<std::shared_ptr<AssetBundleLoadOperation>>& AssetBundleManager::InProgressOperations() {
    return S().inProgress;
}
const std::string& AssetBundleManager::DownloadingPath() {
    return S().downloadingPath;
}
const std::string& AssetBundleManager::BaseResPath() {
    return S().baseResPath;
}

void AssetBundleManager::ResetState() {
    State& state = S();
    const std::uint64_t resets = state.resetCount;
    state = State();
    state.resetCount = resets + 1;
    // Operations still held elsewhere must not mistake the fresh tables for the ones they saw.
    TablesChanged();
}

bool AssetBundleManager::IsSimulationMode() {
    return RuntimeEnv::IsEditorMode() && RuntimeEnv::IsSimulateAsset();
}

void AssetBundleManager::Log(LogType logType, std::string_view text) {
    if (logType == LogType::Error) {
        engine::Log::Error(engine::Concat(kLogPrefix, text));
        return;
    }
    if (S().logMode != LogMode::All) {
        return;
    }
    if (logType == LogType::Warning) {
        engine::Log::Warning(engine::Concat(kLogPrefix, text));
    } else {
        engine::Log::Info(engine::Concat(kLogPrefix, text));
    }
}

// ---- loading bundles ----

void AssetBundleManager::LoadAssetBundle(const std::string& assetBundleName,
                                         bool isLoadingAssetBundleManifest) {
    if (IsSimulationMode()) {
        return;
    }
    if (!isLoadingAssetBundleManifest && !ManifestPresent()) {
        Log(LogType::Error, kInitializeError);
        return;
    }
    const bool isAlreadyProcessed = LoadAssetBundleInternal(assetBundleName, isLoadingAssetBundleManifest);
    if (!isLoadingAssetBundleManifest) {
        LoadDependencies(assetBundleName, isAlreadyProcessed);
    }
}

bool AssetBundleManager::LoadAssetBundleInternal(const std::string& assetBundleName,
                                                 bool /*isLoadingAssetBundleManifest*/) {
    State& state = S();
    if (auto loaded = state.loaded.find(assetBundleName); loaded != state.loaded.end()) {
        ++loaded->second->m_ReferencedCount;
        return true;
    }
    if (auto loading = state.loading.find(assetBundleName); loading != state.loading.end()) {
        ++loading->second->m_ReferencedCount;
        return true;
    }
    const std::string url =
        ResourcePaths::BundleSourceUrl(state.downloadingPath, state.baseResPath, assetBundleName);
    AppendInProgress(state, std::make_shared<AssetBundleDownloadFromWebOperation>(
                                assetBundleName, engine::UrlRequest::Get(url)));
    state.loading.emplace(assetBundleName, std::make_shared<LoadedAssetBundle>(nullptr, assetBundleName));
    return false;
}

void AssetBundleManager::LoadDependencies(const std::string& assetBundleName, bool isAlreadyProcessed) {
    State& state = S();
    engine::AssetBundleManifest* manifest = state.manifest.Get();
    if (manifest == nullptr) {
        Log(LogType::Error, kInitializeError);
        return;
    }
    std::vector<std::string> dependencies = manifest->GetAllDependencies(assetBundleName);
    if (dependencies.empty()) {
        return;
    }
    for (std::string& dependency : dependencies) {
        dependency = ResourcePaths::ToLower(dependency);
    }
    // Recorded at the first load, and also on a later load when there is no record yet (the bundle
    // was first brought in as another bundle's dependency): every load takes a reference of each
    // dependency, and only recorded ones are given back on release.
    const std::vector<std::string>* toLoad = &dependencies;
    if (!isAlreadyProcessed || !state.dependencies.contains(assetBundleName)) {
        std::vector<std::string>& recorded = state.dependencies[assetBundleName];
        recorded = std::move(dependencies);
        toLoad = &recorded;
        TablesChanged();
    }
    // The manifest's list is already complete, so dependencies are not searched for their own.
    for (const std::string& dependency : *toLoad) {
        LoadAssetBundleInternal(dependency, false);
    }
}

void AssetBundleManager::SetSearchPaths(std::string downloadingPath, std::string baseResPath) {
    S().downloadingPath = std::move(downloadingPath);
    S().baseResPath = std::move(baseResPath);
}

void AssetBundleManager::AppendOperation(std::shared_ptr<AssetBundleLoadOperation> operation) {
    AppendInProgress(S(), std::move(operation));
}

// ---- the per-frame walk ----

void AssetBundleManager::Update() {
    UpdateInProgressOperations();
}

void AssetBundleManager::UpdateInProgressOperations() {
    State& state = S();
    if (state.walking) {
        return;
    }
    // Finished operations are compacted out in one pass instead of erased one by one, so a frame in
    // which a thousand operations finish stays linear. The order of the rest is unchanged and
    // anything appended during the walk is reached in it, as with removal at the index.
    struct Walk {
        State& state;
        std::uint64_t resets;
        std::size_t read = 0;
        std::size_t write = 0;
        ~Walk() {
            state.walking = false;
            if (state.resetCount != resets || write == read) {
                return;  // nothing left the list, or the tables were replaced under the walk
            }
            auto& ops = state.inProgress;
            auto& idle = state.inProgressIdle;
            // Normally read is at the end here; after an exception the rest is kept as it was.
            for (std::size_t i = read; i < ops.size(); ++i) {
                if (ops[i] != nullptr) {
                    ops[write] = std::move(ops[i]);
                    idle[write++] = idle[i];
                }
            }
            ops.resize(write);
            idle.resize(write);
        }
    } walk{state, state.resetCount};
    state.walking = true;
    auto& ops = state.inProgress;
    auto& idle = state.inProgressIdle;
    // The positions live in registers; the guard learns them only before a call, which is all it
    // needs to tidy up after an exception. (Kept in the guard throughout, every skipped operation
    // would wait on a store and a reload of them.)
    std::size_t read = 0;
    std::size_t write = 0;
    // A download finishing earlier in this walk moves the epoch on, so anything that could now
    // find its bundle is called in the same walk; the rest would only answer "keep me".
    std::uint64_t epoch = WalkEpoch();
    for (; read < ops.size(); ++read) {
        if (write == read) {
            // Nothing has left the list yet, so idle operations stay where they are: step over the
            // run of them ahead in one scan of the array (the whole walk, in a frame in which
            // nothing arrived).
            while (read < idle.size() && idle[read] == epoch) {
                ++read;
            }
            write = read;
            if (read == ops.size()) {
                break;
            }
        }
        if (idle[read] != epoch) {
            walk.read = read;
            walk.write = write;
            AssetBundleLoadOperation& operation = *ops[read];
            const bool keep = operation.Update();
            if (state.resetCount != walk.resets) {
                return;
            }
            idle[read] = operation.idleEpoch();
            if (!keep) {
                walk.read = read + 1;
                std::shared_ptr<AssetBundleLoadOperation> finished = std::move(ops[read]);
                ProcessFinishedOperation(*finished);
                if (state.resetCount != walk.resets) {
                    return;
                }
            }
            epoch = WalkEpoch();
            if (!keep) {
                continue;
            }
        }
        if (write != read) {
            ops[write] = std::move(ops[read]);
            idle[write] = idle[read];
        }
        ++write;
    }
    walk.read = read;
    walk.write = write;
}

void AssetBundleManager::ProcessFinishedOperation(AssetBundleLoadOperation& operation) {
    auto* download = dynamic_cast<AssetBundleDownloadOperation*>(&operation);
    if (download == nullptr) {
        return;
    }
    State& state = S();
    const std::string& name = download->assetBundleName;
    auto placeholder = state.loading.find(name);
    if (download->error.empty() && download->assetBundle != nullptr) {
        if (placeholder != state.loading.end()) {
            download->assetBundle->m_ReferencedCount = placeholder->second->m_ReferencedCount;
        }
        state.loaded[name] = download->assetBundle;
    } else {
        const std::string reason =
            download->error.empty() ? name + " is not a valid asset bundle." : download->error;
        // One message per name: a later failure replaces the earlier one, so the latest reason shows.
        state.downloadingErrors[name] = engine::Concat("Failed downloading bundle ", name, " from ",
                                                       download->GetSourceURL(), ": ", reason);
    }
    if (placeholder != state.loading.end()) {
        state.loading.erase(placeholder);
    }
    TablesChanged();
}

// ---- lookups and releases ----

namespace {

// The table entry of a bundle that is loaded with every recorded dependency, else null with
// *error at the recorded failure (or null).
const std::shared_ptr<LoadedAssetBundle>* FindReady(const State& state, const BundleKey& assetBundle,
                                                    const std::string** error) {
    // Failures are rare: most frames have none to look through.
    auto failure = [&state](const std::string& name) -> const std::string* {
        if (state.downloadingErrors.empty()) {
            return nullptr;
        }
        const auto found = state.downloadingErrors.find(name);
        return found != state.downloadingErrors.end() ? &found->second : nullptr;
    };
    if ((*error = failure(assetBundle.name)) != nullptr) {
        return nullptr;
    }
    const auto loaded = state.loaded.find(assetBundle);
    if (loaded == state.loaded.end()) {
        return nullptr;
    }
    if (const auto recorded = state.dependencies.find(assetBundle.name);
        recorded != state.dependencies.end()) {
        for (const std::string& dependency : recorded->second) {
            if ((*error = failure(dependency)) != nullptr || !state.loaded.contains(dependency)) {
                return nullptr;
            }
        }
    }
    return &loaded->second;
}

}  // namespace

const LoadedAssetBundle* AssetBundleManager::FindReadyBundle(const BundleKey& assetBundle,
                                                             const std::string** error) {
    const std::shared_ptr<LoadedAssetBundle>* found = FindReady(S(), assetBundle, error);
    return found != nullptr ? found->get() : nullptr;
}

AssetBundleManager::LoadedAssetBundleLookup AssetBundleManager::GetLoadedAssetBundle(
    const std::string& assetBundleName) {
    LoadedAssetBundleLookup result;
    const std::string* error = nullptr;
    if (const auto* found = FindReady(S(), BundleKey(assetBundleName), &error); found != nullptr) {
        result.bundle = *found;
    } else if (error != nullptr) {
        result.error = *error;
    }
    return result;
}

bool AssetBundleManager::IsAssetBundleDownloaded(const std::string& assetBundleName) {
    return S().loaded.contains(assetBundleName);
}

void AssetBundleManager::UnloadAssetBundleInternal(const std::string& assetBundleName) {
    State& state = S();
    const BundleKey key(assetBundleName);
    const std::string* failure = nullptr;
    const std::shared_ptr<LoadedAssetBundle>* entry = FindReady(state, key, &failure);
    if (entry == nullptr) {
        return;
    }
    // Only the last release needs its own hold on the bundle, which leaves the table below.
    if (--(*entry)->m_ReferencedCount == 0) {
        const std::shared_ptr<LoadedAssetBundle> bundle = *entry;
        // Out of the table first: an unload handler that loads the name again must start afresh.
        state.loaded.erase(assetBundleName);
        TablesChanged();
        // The engine bundle may live on in the resource manager's hands, but for this manager the
        // manifest went with its bundle: loads report the initialisation error until Initialize
        // installs it again.
        if (!state.manifestBundle.empty() && state.manifestBundle == assetBundleName) {
            state.manifest.Reset();
            state.manifestBundle.clear();
        }
        bundle->OnUnload();
    }
}

void AssetBundleManager::UnloadDependencies(const std::string& assetBundleName) {
    State& state = S();
    auto recorded = state.dependencies.find(assetBundleName);
    if (recorded == state.dependencies.end()) {
        return;
    }
    const std::vector<std::string> dependencies = recorded->second;
    for (const std::string& dependency : dependencies) {
        UnloadAssetBundleInternal(dependency);
    }
    if (!state.loaded.contains(assetBundleName)) {
        state.dependencies.erase(assetBundleName);
        TablesChanged();
    }
}

void AssetBundleManager::Unload(const std::string& assetBundleName) {
    UnloadAssetBundleInternal(assetBundleName);
}

void AssetBundleManager::UnloadAssetBundle(std::string assetBundleName) {
    if (IsSimulationMode()) {
        return;
    }
    assetBundleName = ResourcePaths::ToLower(assetBundleName);
    UnloadAssetBundleInternal(assetBundleName);
    UnloadDependencies(assetBundleName);
}

}  // namespace TvFramework
