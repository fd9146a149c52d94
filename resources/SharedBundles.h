#pragma once

#include <string>

namespace engine {
class AssetBundle;
class UrlRequest;
}  // namespace engine

namespace TvFramework {

// The engine keeps one loaded bundle per name and refuses a second load of it, yet the asset
// bundle manager and the resource manager each keep their own tables and may both want the same
// bundle (the boot loads "PublishAssets" through one, scripts through the other). Both managers
// take their engine bundles from here: a bundle that one of them already holds is handed to the
// other instead of being loaded twice, and it is unloaded (with its objects) only when the last
// holder lets it go. Main thread only.
class SharedBundles {
  public:
    // The bundle that `fetch` (done, without error) delivered for `bundleName`, or the one already
    // held under that name; null when the bytes are not a bundle. Each non-null result is one hold.
    static engine::AssetBundle* Acquire(const std::string& bundleName, engine::UrlRequest& fetch);
    // Gives back one hold; the last one unloads the bundle together with every object loaded from it.
    static void Release(const std::string& bundleName, engine::AssetBundle* bundle);
    // Holds on the live bundle of that name (0 when none).
    static int HolderCount(const std::string& bundleName);
    // Forgets every hold without unloading (the engine's reset unloads the bundles itself).
    static void Clear();
};

}  // namespace TvFramework
