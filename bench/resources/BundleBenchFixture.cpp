/*
 * Generates a set of bundles with a layered dependency manifest in a temporary directory, points
 * the engine's platform paths at it, and supplies the steps a benchmark runs over it. A BundleSet
 * must exist before FreshManager, which waits for the manifest bundle that the constructor wrote.
 * LoadNotes then only queues requests; they advance as StepUntilDone runs frames. Bundles are
 * found by the names BundleName derives from their index, so the files, the manifest and the
 * requests agree.
 */
#include "BundleBenchFixture.h"

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Platform.h"
#include "engine/scene/Node.h"
#include "resources/AssetBundleManager.h"
#include "shell/RuntimeEnv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace resbench {

std::string BundleName(int index) {
    // Index 7 gives "b00007"; BM_LoadAndReleaseFloor parses the index back from the digits after
    // the b.
    char name[16];
    std::snprintf(name, sizeof name, "b%05d", index);
    return name;
}

// The fixed seed gives the same graph for the same count, so the manager and floor benchmarks walk
// equal dependencies. With count 100, bundles 0 to 24 are leaves, 25 to 57 draw from the leaves,
// and 58 to 99 draw from 25 to 57. A nonempty graph needs count of at least 4, so that there is a
// leaf to draw.
void FillLayeredManifest(int count, engine::AssetBundleManifest& manifest) {
    std::mt19937 random(20240611u);
    const int leaves = count / 4;
    const int middle = leaves + count / 3;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> dependencies;
        if (i >= leaves) {
            const int from = i < middle ? 0 : leaves;
            const int to = i < middle ? leaves : middle;
            const int wanted = 1 + static_cast<int>(random() % 3);
            for (int d = 0; d < wanted; ++d) {
                std::string name =
                    BundleName(from + static_cast<int>(random() % static_cast<unsigned>(to - from)));
                // A repeated draw is dropped, so a bundle can end with fewer dependencies than
                // wanted, but has at least one.
                if (std::find(dependencies.begin(), dependencies.end(), name) == dependencies.end()) {
                    dependencies.push_back(std::move(name));
                }
            }
        }
        manifest.SetBundle(BundleName(i), dependencies);
    }
}

BundleSet::BundleSet(int count) : count_(count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvresbench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    root_ = pattern;
    std::filesystem::create_directories(root_ / "app" / "StreamingAssets");
    engine::Platform platform = engine::Platform::Current();
    platform.kind = engine::PlatformKind::Desktop;
    platform.persistentDataPath = (root_ / "persist").string();
    platform.dataPath = (root_ / "app").string();
    platform.streamingAssetsPath = (root_ / "app" / "StreamingAssets").string();
    // The current platform is process-wide: constructing another BundleSet redirects the paths to
    // its own directory.
    engine::Platform::SetCurrent(platform);

    engine::AssetBundleManifest manifest;
    FillLayeredManifest(count, manifest);
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        engine::AssetBundleWriter writer(BundleName(i));
        // A few assets of the sizes a content bundle holds, so that opening one reads a real index.
        writer.AddText("notes.txt", BundleName(i));
        writer.AddText("dialogue.txt", std::string(2048, static_cast<char>('a' + i % 26)));
        writer.AddBytes("table.bytes", std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(i)));
        writer.AddText("strings.txt", std::string(512, 'x'));
        Write(writer, BundleName(i));
        // Counts the full list, indirect dependencies included, which is what the reported average
        // means.
        total += manifest.GetAllDependencies(BundleName(i)).size();
    }
    averageDependencies_ = static_cast<double>(total) / count;
    engine::AssetBundleWriter writer("PublishAssets");
    writer.AddManifest(manifest);
    Write(writer, "PublishAssets");
}

BundleSet::~BundleSet() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void BundleSet::Write(const engine::AssetBundleWriter& writer, const std::string& name) const {
    std::string error;
    if (!writer.WriteToFile((root_ / "app" / "StreamingAssets" / name).string(), error)) {
        std::abort();
    }
}

void FreshManager() {
    engine::Runtime::Reset();
    RuntimeEnv::Reset();
    engine::Node::Create("StartUp")->AddComponent<TvFramework::AssetBundleManager>();
    TvFramework::AssetBundleManager::Initialize("PublishAssets");
    // Runs frames until the manifest is there, with no time limit; the yield lets other threads
    // have the core between frames.
    while (TvFramework::AssetBundleManager::AssetBundleManifestObject() == nullptr) {
        engine::Runtime::Step(1.0 / 60.0);
        std::this_thread::yield();
    }
}

void EvictCaches() {
    static std::vector<std::uint8_t> buffer(64u << 20);
    static std::uint8_t pass = 0;
    // A new fill value on each call, over 64 MiB that is allocated just once.
    std::memset(buffer.data(), ++pass, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
}

void LoadNotes(int from, int to, LoadOperations& operations) {
    for (int i = from; i < to; ++i) {
        operations.push_back(TvFramework::AssetBundleManager::LoadAssetAsync(BundleName(i), "notes.txt",
                                                                             engine::AssetType::Text));
    }
}

// An empty list counts as done, so no frame runs. Each check scans from the front again, where
// BM_LoadAndRelease keeps a cursor.
void StepUntilDone(const LoadOperations& operations) {
    StepUntil([&] {
        return std::all_of(operations.begin(), operations.end(), [](const auto& op) { return op->IsDone(); });
    });
}

}  // namespace resbench
