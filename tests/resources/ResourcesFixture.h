#pragma once

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace TvFramework {
class AssetBundleManager;
class ResourceManager;
}  // namespace TvFramework

namespace resources_test {

// A clean engine, a desktop platform rooted in a fresh temp directory, and a start-up node with
// both managers on it. Bundles are real files written with AssetBundleWriter and fetched through
// the real URL fetch inside the real frame loop.
class ResourcesFixture : public engine::test::EngineFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The packaged content directory (where the managers fall back to), ending in "/".
    std::string PackagedDir() const;
    // The writable data directory (RuntimeEnv.DataPath, also the patch data directory here).
    std::string DataDir() const;

    // A template asset whose root node has the given name.
    static std::string TemplateJson(const std::string& rootName);
    static std::string SceneJson(const std::string& rootName);
    static std::vector<std::uint8_t> Png(int width, int height);

    // Writes `writer` as the file `dir + name`.
    static void WriteBundle(const std::string& dir, const std::string& name,
                            const engine::AssetBundleWriter& writer);
    // A bundle holding one template "assets/<name>/panel.prefab" (root named after the bundle) and
    // a text "notes.txt", under the packaged content directory unless `dir` is given.
    void WriteSimpleBundle(const std::string& name, const std::string& dir = {}) const;
    static void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // The manifest bundle "PublishAssets" listing each bundle with its direct dependencies.
    void WriteManifest(const std::map<std::string, std::vector<std::string>>& bundles,
                       const std::string& name = "PublishAssets") const;

    // Runs frames until `done` holds; false after `maxFrames` frames or 10 s of wall time. Fetches
    // finish on worker threads, so frames are spaced by a short sleep while waiting.
    static bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000);

    // Initialize("PublishAssets") on the asset bundle manager, run to completion.
    void InitializeAssetBundleManager();

    engine::Node* startup_ = nullptr;
    TvFramework::AssetBundleManager* abm_ = nullptr;
    TvFramework::ResourceManager* rm_ = nullptr;
    engine::ScopedLogCapture log_;

  private:
    std::filesystem::path root_;
    engine::Platform savedPlatform_;
};

}  // namespace resources_test
