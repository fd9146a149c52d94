#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/DenseNodeAllocator.h"
#include "engine/core/StringHash.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// Every bundle of a build and the bundles each one needs, as the manifest bundle carries it (asset
// "AssetBundleManifest" of type manifest). Its payload is JSON:
//   {"bundles": [{"name": "ui/panel", "dependencies": ["ui/common", "fonts"]}, ...]}
class AssetBundleManifest : public Asset {
  public:
    struct Bundle {
        std::string name;
        std::vector<std::string> dependencies;  // direct ones, in the order written
    };

    explicit AssetBundleManifest(std::string name = "AssetBundleManifest");

    // Bundles in the order listed.
    std::vector<std::string> GetAllAssetBundles() const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    // Everything `bundle` needs, directly or through other bundles: depth first in listed order, each
    // name once, never `bundle` itself (a cycle in the data ends where it closes). Empty for a bundle
    // the manifest does not list.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

    // Adds or replaces a bundle's entry.
    void SetBundle(std::string bundle, std::vector<std::string> dependencies);
    const std::vector<Bundle>& bundles() const { return bundles_; }

    std::string ToJson() const;
    // False with the problem (bad JSON, missing names, a dependency list that is not strings).
    bool LoadJson(std::string_view json, std::string& error);

  private:
    const Bundle* Find(std::string_view bundle) const;
    void Reindex();

    std::vector<Bundle> bundles_;
    // Every load asks it for a bundle and each of its dependencies: its nodes are kept together.
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>,
                       DenseNodeAllocator<std::pair<const std::string, std::size_t>>>
        positions_;
};

}  // namespace engine
