// What the bundle benchmarks share: the bundle names, the bundles on disk for one size with their
// manifest, a fresh manager, and a cache flush.
#pragma once

#include "engine/assets/AssetBundleManifest.h"
#include "engine/runtime/Runtime.h"
#include "resources/AssetBundleLoadAssetOperation.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class AssetBundleWriter;
}

namespace resbench {

std::string BundleName(int index);

// The dependency graph every size uses: a quarter leaves; the next third depends on 1..3 leaves;
// the rest on 1..3 of the middle layer (and so, through the full lists, on their leaves). Edges
// point to lower indices, so releasing in descending order releases dependents first.
void FillLayeredManifest(int count, engine::AssetBundleManifest& manifest);

// Bundles, manifest and platform for one size; the files stay for every run of that size.
class BundleSet {
  public:
    explicit BundleSet(int count);
    ~BundleSet();
    BundleSet(const BundleSet&) = delete;
    BundleSet& operator=(const BundleSet&) = delete;

    int count() const { return count_; }
    double averageDependencies() const { return averageDependencies_; }

  private:
    void Write(const engine::AssetBundleWriter& writer, const std::string& name) const;

    int count_;
    std::filesystem::path root_;
    double averageDependencies_ = 0;
};

// A fresh engine with the manager's component and the manifest installed.
void FreshManager();

// Writes a buffer twice the size of the last-level cache, so what was touched before is gone from it.
void EvictCaches();

template <typename Done>
void StepUntil(Done done) {
    while (!done()) {
        engine::Runtime::Step(1.0 / 60.0);
        std::this_thread::yield();
    }
}

using LoadOperations = std::vector<std::shared_ptr<TvFramework::AssetBundleLoadAssetOperation>>;

// Asks for one small asset of each of the bundles [from, to).
void LoadNotes(int from, int to, LoadOperations& operations);

// Runs frames until every operation is done.
void StepUntilDone(const LoadOperations& operations);

}  // namespace resbench
