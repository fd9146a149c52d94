#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// The asset machinery's once-per-frame step, run by the frame loop before the frame's updates:
//   1. observes finished URL fetches (UrlFetchService::Update),
//   2. runs the work deferred since the previous step (bundle and asset loads asked for
//      asynchronously complete here, so an async load completes in the frame after it was asked
//      for, whatever the machine's speed),
//   3. frees destroyed assets and unloaded bundles (AssetRegistry::Collect).
// Tests without a frame loop call Update() themselves to stand for a frame.
class AssetPump {
  public:
    static void Update();
    // Hooks the asset machinery into the engine, once and again after each Runtime::Reset: Update at
    // FramePoint::BeforeUpdate, the scene provider that builds scenes from loaded bundles (a provider
    // set before stays as the fallback for paths no bundle holds), and a reset handler that unloads
    // every bundle, resource and registry asset. Called by whatever starts asynchronous work, so
    // nobody has to remember it; the player may call it at start.
    static void Install();
    // Work for the next Update. Work deferred while Update runs waits for the Update after.
    static void Defer(std::function<void()> work);
    static std::size_t DeferredCount();
    // Drops deferred work without running it (tests, player shutdown).
    static void Clear();
};

}  // namespace engine
