// Asset bundles arrive from the package, from downloads and from the patch directory. Whatever the
// bytes, opening must either give a bundle or refuse it cleanly, and every asset of a bundle that
// opens must load or fail cleanly; unloading must leave nothing behind.

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleIndex.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The index and manifest readers on their own, so the fuzzer reaches them without first
    // building a valid zip around them.
    engine::BundleIndex index;
    std::string error;
    engine::BundleIndex::Parse(text, index, error);
    engine::AssetBundleManifest manifest;
    if (manifest.LoadJson(text, error)) {
        for (const std::string& bundle : manifest.GetAllAssetBundles()) {
            manifest.GetAllDependencies(bundle);
        }
    }

    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory({data, size}, &error);
    if (bundle != nullptr) {
        for (const std::string& name : bundle->GetAllAssetNames()) {
            bundle->LoadAssetWithSubAssets(name);
        }
        for (const std::string& path : bundle->GetAllScenePaths()) {
            bundle->FindScene(path);
        }
        bundle->LoadAllAssets();
        bundle->Unload(true);
    }
    engine::AssetRegistry::Collect();
    if (!engine::AssetBundle::GetAllLoadedAssetBundles().empty()) {
        std::abort();  // an unload that left the bundle in the table
    }
    return 0;
}
