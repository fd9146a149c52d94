/*
 * Gives the tests a loaded bundle straight from tvpack's output: the tree is packed, the pack file
 * decoded, and the entry of the wanted name loaded from memory. Failures are recorded without
 * stopping the test, so callers check for null.
 */
#include "tests/tools/tvpack/PackedBundle.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "shell/DataPack.h"
#include "tests/shell/DataTempDir.h"

namespace tvpack::testing {

engine::AssetBundle* LoadBundleFromPack(const std::filesystem::path& pack, const std::string& bundleName) {
    for (auto& entry : TvFramework::DataPack::Decode(TvFramework::testing::ReadFileBytes(pack))) {
        if (entry.name == bundleName) {
            std::string error;
            engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(entry.content, &error);
            EXPECT_NE(bundle, nullptr) << "the bundle \"" << bundleName << "\" does not load: " << error;
            return bundle;
        }
    }
    ADD_FAILURE() << "no bundle \"" << bundleName << "\" in " << pack;
    return nullptr;
}

engine::AssetBundle* PackAndLoadBundle(BuildOptions options, const std::string& bundleName) {
    // Taken before options is moved into BuildPack, after which outDir can no longer be relied on.
    const std::filesystem::path pack = options.outDir / "data.tavrekosh";
    const BuildResult result = BuildPack(std::move(options));
    EXPECT_TRUE(result.ok) << result.error;
    return result.ok ? LoadBundleFromPack(pack, bundleName) : nullptr;
}

}  // namespace tvpack::testing
