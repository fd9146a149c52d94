#pragma once

#include <string>
#include <vector>

#include "tools/tvpack/BundleSource.h"
#include "tools/tvpack/PackProducer.h"

namespace tvpack {

// The manifest bundle's file and bundle name; the boot loads it by exactly this name.
inline constexpr const char* kManifestBundleName = "PublishAssets";

// DIR/bundles/<name>/ as one asset bundle per folder, each a data pack record named by the
// bundle's lower-case name (the player loads bundles from the patch data directory + name),
// and the manifest bundle "PublishAssets" with the asset "AssetBundleManifest" listing every
// bundle and its direct dependencies. The manifest bundle is written even with no bundles: the
// boot waits for it before the scripts start. Every template, scene and image is read the way
// the player will read it first, so broken content fails the build, not the game.
class AssetBundlesProducer final : public PackProducer {
  public:
    std::string Name() const override { return "bundles"; }
    bool Produce(const PackContext& context, std::vector<PackItem>& items, std::string& error) override;
};

// One bundle's file bytes (docs/bundle-format.md). Asset names are the paths relative to the
// bundle folder (lower-cased by the writer); scenes are named by their path without ".json",
// case kept, as scene loads name them.
bool WriteContentBundle(const BundleSource& bundle, std::vector<uint8_t>& out, std::string& error,
                        const std::function<void(const std::string&)>& info = {});

// The manifest bundle's bytes for these bundles.
bool WriteManifestBundle(const std::vector<BundleSource>& bundles, std::vector<uint8_t>& out,
                         std::string& error);

}  // namespace tvpack
