/*
 * Keeps the queue of deferred work and runs it once per frame, between polling the URL fetches and
 * collecting assets. Installing ties that step, a scene provider backed by bundles and a reset
 * handler into the runtime. Defer installs first, so queued work has a frame hook to run it.
 */
#include "engine/assets/AssetPump.h"

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/UrlFetch.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/serialize/NodeJson.h"

#include <vector>

namespace engine {

namespace {

std::vector<std::function<void()>>& Deferred() {
    static std::vector<std::function<void()>> work;
    return work;
}

// The reset handler is added once and stays, while the hook id returns to 0 on a reset, so that
// the next Install adds the hook again.
struct InstallState {
    bool resetHandler = false;
    int frameHook = 0;
};

InstallState& Installed() {
    static InstallState state;
    return state;
}

// Builds a scene from the first loaded bundle that holds it; otherwise asks the provider that was
// there before.
struct BundleSceneProvider {
    SceneProvider fallback;

    bool operator()(Scene& scene) const {
        for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles()) {
            if (SceneAsset* asset = bundle->FindScene(scene.path())) {
                // The first bundle with the path decides: if its build fails, neither later
                // bundles nor the fallback are tried.
                return BuildSceneFromJson(asset->json(), asset->sourceName(), scene);
            }
        }
        return fallback ? fallback(scene) : false;
    }
};

void OnRuntimeReset() {
    Installed().frameHook = 0;  // Reset dropped every frame hook
    // Dropped unrun and first, so work queued before the reset cannot run after the unloads below.
    AssetPump::Clear();
    UrlFetchService::Shutdown();
    AssetBundle::UnloadAllAssetBundles(true);
    Resources::UnloadAll();
    AssetRegistry::Clear();
}

}  // namespace

void AssetPump::Install() {
    InstallState& state = Installed();
    if (!state.resetHandler) {
        state.resetHandler = true;
        Runtime::AddResetHandler(OnRuntimeReset);
    }
    if (state.frameHook == 0) {
        state.frameHook = Runtime::AddFrameHook(FramePoint::BeforeUpdate, [] { AssetPump::Update(); });
    }
    SceneProvider& provider = detail::SceneRegistry::Get().provider;
    // Install runs on each Defer; without this test every call would wrap the provider in another
    // layer.
    if (provider.target<BundleSceneProvider>() == nullptr) {
        provider = BundleSceneProvider{provider};
    }
}

void AssetPump::Update() {
    UrlFetchService::Update();
    std::vector<std::function<void()>> due;
    // Emptying the queue first lets running work defer more without growing the vector being
    // iterated.
    due.swap(Deferred());
    for (auto& work : due) {
        work();
    }
    AssetRegistry::Collect();
}

void AssetPump::Defer(std::function<void()> work) {
    // An empty function would throw when Update called it.
    if (work) {
        Install();
        Deferred().push_back(std::move(work));
    }
}

std::size_t AssetPump::DeferredCount() {
    return Deferred().size();
}

void AssetPump::Clear() {
    Deferred().clear();
}

}  // namespace engine
