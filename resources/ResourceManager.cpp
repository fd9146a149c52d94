#include "resources/ResourceManager.h"

#include <filesystem>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Log.h"
#include "resources/ResourcePaths.h"
#include "resources/SharedBundles.h"
#include "shell/RuntimeEnv.h"

namespace TvFramework {
namespace {

bool SimulationMode() {
    return RuntimeEnv::IsEditorMode() && RuntimeEnv::IsSimulateAsset();
}

}  // namespace

std::string ResourceManager::GetRealAssetPath(const std::string& abName) {
    return abName == kManifestBundleName ? abName : ResourcePaths::ToLower(abName);
}

engine::Object* ResourceManager::ResourceLoad(const std::string& name) {
    return engine::Resources::Load(name);
}

void ResourceManager::Initialize(std::string manifestName, InitCallback initOK) {
    m_BaseDownloadingURLDataPath = RuntimeEnv::DataPath();
    m_BaseDownloadingURLResPath = RuntimeEnv::AppContentPath(true);
    if (SimulationMode()) {
        if (initOK) {
            initOK();
        }
        return;
    }
    SharpCallback stored = [this, initOK = std::move(initOK)](const AssetArray& objects) {
        if (objects.empty()) {
            return;
        }
        m_AssetBundleManifest = dynamic_cast<engine::AssetBundleManifest*>(objects.front());
        if (initOK) {
            initOK();
        }
    };
    LoadAsset(engine::AssetType::Manifest, std::move(manifestName), {"AssetBundleManifest"},
              std::move(stored), nullptr);
}

void ResourceManager::LoadPrefab(std::string abName, std::string assetName, SharpCallback func) {
    LoadAsset(engine::AssetType::Template, std::move(abName), {std::move(assetName)}, std::move(func),
              nullptr);
}

void ResourceManager::LoadPrefab(std::string abName, std::vector<std::string> assetNames,
                                 SharpCallback func) {
    LoadAsset(engine::AssetType::Template, std::move(abName), std::move(assetNames), std::move(func),
              nullptr);
}

void ResourceManager::LoadLuaPrefab(std::string abName, std::vector<std::string> assetNames,
                                    LuaCallback func) {
    LoadAsset(engine::AssetType::Template, std::move(abName), std::move(assetNames), nullptr,
              std::move(func));
}

void ResourceManager::LoadAsset(engine::AssetType type, std::string abName,
                                std::vector<std::string> assetNames, SharpCallback action, LuaCallback func) {
    const std::string bundle = GetRealAssetPath(abName);
    auto request = std::make_shared<LoadAssetRequest>();
    request->assetType = type;
    request->assetNames = std::move(assetNames);
    request->sharpFunc = std::move(action);
    request->luaFunc = std::move(func);

    if (SimulationMode()) {
        LoadSimulated(bundle, *request);
        return;
    }
    if (auto queued = m_LoadRequests.find(bundle); queued != m_LoadRequests.end()) {
        queued->second.push_back(std::move(request));  // the running task serves it
        return;
    }
    if (IsDestroyed() || node() == nullptr || !node()->activeInHierarchy()) {
        // No task could serve a queue here, and a queue nobody serves would swallow every later
        // request for the bundle.
        engine::Log::Error(engine::Concat("OnLoadAsset--->>>", bundle, " (ResourceManager is not active)"));
        return;
    }
    m_LoadRequests[bundle].push_back(std::move(request));
    StartTask(OnLoadAsset(bundle, type), "OnLoadAsset");
}

void ResourceManager::LoadSimulated(const std::string& bundle, LoadAssetRequest& request) {
    AssetArray results;
    for (const std::string& name : request.assetNames) {
        const auto paths = RuntimeEnv::GetAssetPathsFromAssetBundleAndAssetName(bundle, name);
        if (paths.empty()) {
            engine::Log::Error(engine::Concat("There is no asset with name \"", name, "\" in ", bundle));
            return;
        }
        results.push_back(RuntimeEnv::LoadMainAssetAtPath(paths.front()));
    }
    if (auto sharp = std::exchange(request.sharpFunc, nullptr)) {
        sharp(results);
    }
    if (auto lua = std::exchange(request.luaFunc, nullptr)) {
        lua(results);
    }
}

std::shared_ptr<AssetBundleInfo> ResourceManager::GetLoadedAssetBundle(const std::string& abName) const {
    auto loaded = m_LoadedAssetBundles.find(abName);
    if (loaded == m_LoadedAssetBundles.end()) {
        return nullptr;
    }
    if (auto recorded = m_Dependencies.find(abName); recorded != m_Dependencies.end()) {
        for (const std::string& dependency : recorded->second) {
            if (!m_LoadedAssetBundles.contains(dependency)) {
                return nullptr;
            }
        }
    }
    return loaded->second;
}

bool ResourceManager::AnyNeededFetchRunning(const std::string& abName) const {
    if (m_LoadingAssetBundlesName.contains(abName)) {
        return true;
    }
    auto recorded = m_Dependencies.find(abName);
    if (recorded == m_Dependencies.end()) {
        return false;
    }
    for (const std::string& dependency : recorded->second) {
        if (m_LoadingAssetBundlesName.contains(dependency)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ResourceManager::MissingDependencies(const std::string& abName) const {
    std::vector<std::string> missing;
    if (auto recorded = m_Dependencies.find(abName); recorded != m_Dependencies.end()) {
        for (const std::string& dependency : recorded->second) {
            if (!m_LoadedAssetBundles.contains(dependency)) {
                missing.push_back(dependency);
            }
        }
    }
    return missing;
}

engine::Task ResourceManager::OnLoadAsset(std::string abName, engine::AssetType type) {
    // Stopping the task (the node deactivated, the component destroyed) must not leave a queue
    // behind that no task serves.
    struct QueueGuard {
        ResourceManager* self;
        const std::string& bundle;
        bool finished = false;
        ~QueueGuard() {
            if (!finished) {
                self->m_LoadRequests.erase(bundle);
            }
        }
    } guard{this, abName};

    // Held from here until every queued request has had its callback, so a release made meanwhile
    // (by an earlier callback, or while the assets still load) cannot take the bundle from them.
    ServingHold hold(*this);
    hold.Add(abName);

    std::shared_ptr<AssetBundleInfo> info = GetLoadedAssetBundle(abName);
    if (info == nullptr) {
        if (type != engine::AssetType::Manifest && m_AssetBundleManifest.Get() == nullptr) {
            // Without the manifest the bundle's dependencies are unknown: refuse rather than hand
            // out a bundle whose dependencies were never loaded.
            engine::Log::Error(engine::Concat(
                "OnLoadAsset--->>>", abName, " (no bundle manifest: call ResourceManager.Initialize first)"));
            co_return;
        }
        // Plain frame loops rather than WaitWhile temporaries: g++ 12 destroys a lambda-holding
        // awaitable twice in some branches of a coroutine.
        if (m_LoadingAssetBundlesName.contains(abName)) {
            // Being fetched as another bundle's dependency: that fetch brings it.
            while (m_LoadingAssetBundlesName.contains(abName)) {
                co_await engine::NextFrame{};
            }
        } else if (!m_LoadedAssetBundles.contains(abName)) {
            m_LoadingAssetBundlesName[abName] = abName;
            co_await OnLoadAssetBundle(abName, type);
        } else {
            // Loaded, but a dependency failed earlier (or was released): try those again.
            std::vector<std::string> missing = MissingDependencies(abName);
            if (!missing.empty()) {
                co_await LoadDependencies(std::move(missing), type);
            }
        }
        // Dependencies that other tasks were fetching may still be on their way.
        while (AnyNeededFetchRunning(abName)) {
            co_await engine::NextFrame{};
        }
        info = GetLoadedAssetBundle(abName);
        if (info == nullptr) {
            engine::Log::Error(engine::Concat("OnLoadAsset--->>>", abName));
            co_return;
        }
    }
    if (!m_LoadRequests.contains(abName)) {
        guard.finished = true;
        co_return;
    }
    if (auto recorded = m_Dependencies.find(abName); recorded != m_Dependencies.end()) {
        for (const std::string& dependency : recorded->second) {
            hold.Add(dependency);
        }
    }
    // By index, re-reading the list each time: requests added while this task waits are served in
    // the same pass, in arrival order.
    for (std::size_t index = 0;; ++index) {
        auto queue = m_LoadRequests.find(abName);
        if (queue == m_LoadRequests.end() || index >= queue->second.size()) {
            break;
        }
        std::shared_ptr<LoadAssetRequest> request = queue->second[index];
        AssetArray results;
        results.reserve(request->assetNames.size());
        for (const std::string& name : request->assetNames) {
            engine::AssetBundle* bundle = info->m_AssetBundle.Get();
            if (bundle == nullptr) {
                results.push_back(nullptr);
                continue;
            }
            auto load = bundle->LoadAssetAsync(name, request->assetType);
            co_await load;
            results.push_back(load->asset());
        }
        // The reference is the request's from here on, so a callback that releases the bundle at
        // once gives back its own reference and not someone else's; the hold keeps the bundle for
        // the requests behind it and unloads it afterwards if nothing else holds it.
        ++info->m_ReferencedCount;
        SharpCallback sharp = std::exchange(request->sharpFunc, nullptr);
        if (sharp) {
            sharp(results);
        }
        LuaCallback lua = std::exchange(request->luaFunc, nullptr);
        if (lua) {
            lua(std::move(results));
        }
    }
    m_LoadRequests.erase(abName);
    guard.finished = true;
}

engine::Task ResourceManager::OnLoadAssetBundle(std::string abName, engine::AssetType type) {
    struct LoadingGuard {
        ResourceManager* self;
        const std::string& bundle;
        ~LoadingGuard() {
            self->m_LoadingAssetBundlesName.erase(bundle);
            self->m_PendingDependencyCounts.erase(bundle);
        }
    } guard{this, abName};

    // The data directory first, as it always was; then the patch data directory, where the
    // extraction puts the packaged bundles once a build id gives the files a patch root (the
    // data directory alone would never find them then); then the installed package.
    std::string local = m_BaseDownloadingURLDataPath;
    std::error_code ignored;
    if (!local.empty() && !std::filesystem::is_regular_file(local + abName, ignored) &&
        std::filesystem::is_regular_file(RuntimeEnv::PatchDataPath() + abName, ignored)) {
        local = RuntimeEnv::PatchDataPath();
    }
    const std::string url = ResourcePaths::BundleSourceUrl(local, m_BaseDownloadingURLResPath, abName);
    if (type != engine::AssetType::Manifest) {
        std::vector<std::string> dependencies;
        if (engine::AssetBundleManifest* manifest = m_AssetBundleManifest.Get()) {
            dependencies = manifest->GetAllDependencies(abName);
        }
        for (std::string& dependency : dependencies) {
            dependency = GetRealAssetPath(dependency);
        }
        if (!dependencies.empty()) {
            m_Dependencies.try_emplace(abName, dependencies);
            co_await LoadDependencies(std::move(dependencies), type);
        }
    }

    auto fetch = engine::UrlRequest::Get(url);
    co_await fetch;
    // A failed fetch is not reported here: the serving task names the bundle ("OnLoadAsset--->>>").
    if (fetch->error().empty() && !m_LoadedAssetBundles.contains(abName)) {
        if (engine::AssetBundle* bundle = SharedBundles::Acquire(abName, *fetch)) {
            auto info = std::make_shared<AssetBundleInfo>(bundle);
            if (auto owed = m_PendingDependencyCounts.find(abName); owed != m_PendingDependencyCounts.end()) {
                info->m_ReferencedCount = owed->second;
            }
            m_LoadedAssetBundles[abName] = std::move(info);
        }
    }
    fetch->Dispose();
}

engine::Task ResourceManager::LoadDependencies(std::vector<std::string> dependencies,
                                               engine::AssetType type) {
    for (const std::string& dependency : dependencies) {
        auto loaded = m_LoadedAssetBundles.find(dependency);
        if (loaded != m_LoadedAssetBundles.end()) {
            ++loaded->second->m_ReferencedCount;
            continue;
        }
        if (m_LoadRequests.contains(dependency) || m_LoadingAssetBundlesName.contains(dependency)) {
            // Another task is fetching it: the reference is taken when that fetch stores it. A
            // request list without a running fetch belongs to a task whose fetch already failed;
            // nothing will store the bundle, so nothing is owed.
            if (m_LoadingAssetBundlesName.contains(dependency)) {
                ++m_PendingDependencyCounts[dependency];
            }
            continue;
        }
        m_LoadingAssetBundlesName[dependency] = dependency;
        co_await OnLoadAssetBundle(dependency, type);
        auto fetched = m_LoadedAssetBundles.find(dependency);
        if (fetched != m_LoadedAssetBundles.end()) {
            ++fetched->second->m_ReferencedCount;
        }
    }
}

void ResourceManager::UnloadAssetBundle(std::string abName) {
    if (SimulationMode()) {
        return;
    }
    const std::string name = GetRealAssetPath(abName);
    UnloadAssetBundleInternal(name);
    UnloadDependencies(name);
}

void ResourceManager::UnloadAssetBundleInternal(const std::string& name) {
    std::shared_ptr<AssetBundleInfo> info = GetLoadedAssetBundle(name);
    if (info == nullptr) {
        return;
    }
    --info->m_ReferencedCount;
    UnloadIfUnused(name);
}

void ResourceManager::UnloadIfUnused(const std::string& name) {
    auto loaded = m_LoadedAssetBundles.find(name);
    // A count of 0 or less means no request or dependent holds the bundle any more; a serving task
    // may still need it for the requests it has not called back yet.
    if (loaded == m_LoadedAssetBundles.end() || loaded->second->m_ReferencedCount > 0 ||
        m_ServingHolds.contains(name)) {
        return;
    }
    std::shared_ptr<AssetBundleInfo> info = std::move(loaded->second);
    m_LoadedAssetBundles.erase(loaded);
    SharedBundles::Release(name, info->m_AssetBundle.Get());
}

ResourceManager::ServingHold::~ServingHold() {
    for (const std::string& name : names_) {
        auto held = owner_.m_ServingHolds.find(name);
        if (held != owner_.m_ServingHolds.end() && --held->second <= 0) {
            owner_.m_ServingHolds.erase(held);
            owner_.UnloadIfUnused(name);
        }
    }
}

void ResourceManager::ServingHold::Add(const std::string& name) {
    ++owner_.m_ServingHolds[name];
    names_.push_back(name);
}

void ResourceManager::UnloadDependencies(const std::string& name) {
    auto recorded = m_Dependencies.find(name);
    if (recorded == m_Dependencies.end()) {
        return;
    }
    const std::vector<std::string> dependencies = std::move(recorded->second);
    m_Dependencies.erase(recorded);
    for (const std::string& dependency : dependencies) {
        UnloadAssetBundleInternal(dependency);
    }
}

void ResourceManager::OnDestroy() {
    m_ServingHolds.clear();
    for (auto& [name, info] : m_LoadedAssetBundles) {
        SharedBundles::Release(name, info->m_AssetBundle.Get());
    }
    m_LoadedAssetBundles.clear();
}

}  // namespace TvFramework
