/*
 * Builds the sample character bundle from its source folder inside a temporary work directory and
 * hands out template prototypes from the loaded result.
 */
#include "tests/character/SampleCharacter.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "tests/tools/tvpack/PackedBundle.h"

namespace character_test {

namespace fs = std::filesystem;

engine::AssetBundle* PackSampleCharacter(const fs::path& work) {
    const fs::path bundles = work / "src/bundles";
    // The parent folders must exist first, as fs::copy creates only the last directory of its
    // target.
    fs::create_directories(bundles);
    fs::copy(fs::path(TV_TEST_SOURCE_DIR) / "content/sample/bundles/character", bundles / "character",
             fs::copy_options::recursive);
    tvpack::BuildOptions options;
    options.srcDir = work / "src";
    options.outDir = work / "out";
    return tvpack::testing::PackAndLoadBundle(std::move(options), "character");
}

engine::Node* TemplateOf(engine::AssetBundle& bundle, const char* name) {
    auto* asset = bundle.LoadAsset<engine::NodeTemplateAsset>(name, engine::AssetType::Template);
    // EXPECT, because ASSERT cannot return from a function with a result.
    EXPECT_NE(asset, nullptr) << name;
    return asset != nullptr ? asset->Prototype() : nullptr;
}

}  // namespace character_test
