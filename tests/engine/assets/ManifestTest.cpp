/*
 * Checks a table of bundle dependencies: the order of its listings, cycles, JSON loading and very
 * deep chains. Each test fills its own manifest through SetBundle and then queries it, so no state
 * passes from one test to the next.
 */
#include "engine/assets/AssetBundleManifest.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using engine::AssetBundleManifest;
using Names = std::vector<std::string>;

TEST(AssetBundleManifestTest, AllDependenciesAreTransitiveDepthFirstAndUnique) {
    AssetBundleManifest manifest;
    manifest.SetBundle("a", {"b", "c"});
    manifest.SetBundle("b", {"d", "c"});
    manifest.SetBundle("c", {"e"});
    manifest.SetBundle("d", {});
    manifest.SetBundle("e", {"a"});  // a cycle back to the start
    manifest.SetBundle("lonely", {});

    // From a the walk lists b, then b's d, then c and c's e. The second c under a is skipped as
    // already listed, and e's link back to a does not add the start itself.
    EXPECT_EQ(manifest.GetAllDependencies("a"), (Names{"b", "d", "c", "e"}));
    EXPECT_EQ(manifest.GetDirectDependencies("a"), (Names{"b", "c"}));
    EXPECT_EQ(manifest.GetAllDependencies("e"), (Names{"a", "b", "d", "c"}));
    EXPECT_TRUE(manifest.GetAllDependencies("lonely").empty());
    EXPECT_TRUE(manifest.GetAllDependencies("unknown").empty());
    EXPECT_EQ(manifest.GetAllAssetBundles(), (Names{"a", "b", "c", "d", "e", "lonely"}));
}

TEST(AssetBundleManifestTest, JsonRoundTripAndErrors) {
    AssetBundleManifest manifest;
    manifest.SetBundle("ui/panel", {"ui/common"});
    manifest.SetBundle("ui/common", {});
    AssetBundleManifest copy;
    std::string error;
    ASSERT_TRUE(copy.LoadJson(manifest.ToJson(), error)) << error;
    EXPECT_EQ(copy.GetAllAssetBundles(), manifest.GetAllAssetBundles());
    EXPECT_EQ(copy.GetAllDependencies("ui/panel"), Names{"ui/common"});

    for (const char* bad : {"", "[]", R"({"bundles":{}})", R"({"bundles":[{"dependencies":[]}]})",
                            R"({"bundles":[{"name":"a","dependencies":"b"}]})",
                            R"({"bundles":[{"name":"a","dependencies":[""]}]})"}) {
        AssetBundleManifest target;
        // An entry set beforehand shows that a refused document neither clears nor partly replaces
        // the contents.
        target.SetBundle("kept", {});
        EXPECT_FALSE(target.LoadJson(bad, error)) << bad;
        EXPECT_EQ(target.GetAllAssetBundles(), Names{"kept"}) << bad;
    }
}

TEST(AssetBundleManifestTest, LongChainsDoNotExhaustTheStack) {
    AssetBundleManifest manifest;
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        // Bundle b0 reaches b1 up to b20000. The last name is only a dependency and has no entry
        // of its own, yet it counts, which makes exactly kCount.
        manifest.SetBundle(engine::Concat("b", i), {engine::Concat("b", i + 1)});
    }
    EXPECT_EQ(manifest.GetAllDependencies("b0").size(), static_cast<std::size_t>(kCount));
}

}  // namespace
