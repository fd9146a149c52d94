// BM_LoadAndRelease/N: N bundles on disk whose manifest forms a random layered dependency graph
// (about 3 dependencies per bundle counting the full lists), each loaded through
// AssetBundleManager.LoadAssetAsync, run through real frames until every operation is done, then
// all released with UnloadAssetBundle, dependents first. Each bundle holds four assets (7 KB).
// Time per bundle should not grow with N (100 to 10,000).
//
// BM_WalkPendingOperations/N/0 against BM_VirtualCallLoop/N: one per-frame walk over N operations
// waiting for bundles that are not there, against a loop of N virtual calls on heap objects.
// BM_WalkPendingOperations/N/1: the same walk in a frame in which the tables changed.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Platform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "resources/AssetBundleManager.h"
#include "shell/RuntimeEnv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using TvFramework::AssetBundleManager;

std::string BundleName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "b%05d", index);
    return name;
}

// Bundles, manifest and platform for one size; the files stay for every run of that size.
class BundleSet {
  public:
    explicit BundleSet(int count) : count_(count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvresbench-XXXXXX").string();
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
        engine::Platform::SetCurrent(platform);

        // Layers: a quarter leaves; the next third depends on 1..3 leaves; the rest on 1..3 of the
        // middle layer (and so, through the full lists, on their leaves). Edges point to lower
        // indices, so releasing in descending order releases dependents first.
        std::mt19937 random(20240611u);
        const int leaves = count / 4;
        const int middle = leaves + count / 3;
        engine::AssetBundleManifest manifest;
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> dependencies;
            if (i >= leaves) {
                const int from = i < middle ? 0 : leaves;
                const int to = i < middle ? leaves : middle;
                const int wanted = 1 + static_cast<int>(random() % 3);
                for (int d = 0; d < wanted; ++d) {
                    std::string name =
                        BundleName(from + static_cast<int>(random() % static_cast<unsigned>(to - from)));
                    if (std::find(dependencies.begin(), dependencies.end(), name) == dependencies.end()) {
                        dependencies.push_back(std::move(name));
                    }
                }
            }
            manifest.SetBundle(BundleName(i), dependencies);
            engine::AssetBundleWriter writer(BundleName(i));
            // A few assets of the sizes a content bundle holds, so that opening one reads a real index.
            writer.AddText("notes.txt", BundleName(i));
            writer.AddText("dialogue.txt", std::string(2048, static_cast<char>('a' + i % 26)));
            writer.AddBytes("table.bytes", std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(i)));
            writer.AddText("strings.txt", std::string(512, 'x'));
            Write(writer, BundleName(i));
        }
        std::size_t total = 0;
        for (int i = 0; i < count; ++i) {
            total += manifest.GetAllDependencies(BundleName(i)).size();
        }
        averageDependencies_ = static_cast<double>(total) / count;
        engine::AssetBundleWriter writer("PublishAssets");
        writer.AddManifest(manifest);
        Write(writer, "PublishAssets");
    }
    ~BundleSet() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    int count() const { return count_; }
    double averageDependencies() const { return averageDependencies_; }

  private:
    void Write(const engine::AssetBundleWriter& writer, const std::string& name) const {
        std::string error;
        if (!writer.WriteToFile((root_ / "app" / "StreamingAssets" / name).string(), error)) {
            std::abort();
        }
    }

    int count_;
    std::filesystem::path root_;
    double averageDependencies_ = 0;
};

// A fresh engine with the manager's component and the manifest installed.
void FreshManager() {
    engine::Runtime::Reset();
    RuntimeEnv::Reset();
    engine::Node::Create("StartUp")->AddComponent<AssetBundleManager>();
    AssetBundleManager::Initialize("PublishAssets");
    while (AssetBundleManager::AssetBundleManifestObject() == nullptr) {
        engine::Runtime::Step(1.0 / 60.0);
        std::this_thread::yield();
    }
}

template <typename Done>
void StepUntil(Done done) {
    while (!done()) {
        engine::Runtime::Step(1.0 / 60.0);
        std::this_thread::yield();
    }
}

void BM_LoadAndRelease(benchmark::State& state) {
    BundleSet bundles(static_cast<int>(state.range(0)));
    std::vector<std::shared_ptr<TvFramework::AssetBundleLoadAssetOperation>> operations;
    for (auto _ : state) {
        state.PauseTiming();
        FreshManager();
        operations.clear();
        state.ResumeTiming();

        for (int i = 0; i < bundles.count(); ++i) {
            operations.push_back(
                AssetBundleManager::LoadAssetAsync(BundleName(i), "notes.txt", engine::AssetType::Text));
        }
        std::size_t next = 0;
        StepUntil([&] {
            while (next < operations.size() && operations[next]->IsDone()) {
                ++next;
            }
            return next == operations.size();
        });
        for (int i = bundles.count() - 1; i >= 0; --i) {
            AssetBundleManager::UnloadAssetBundle(BundleName(i));
        }

        state.PauseTiming();
        // Only the manifest bundle may be left: anything else is a counting fault.
        if (AssetBundleManager::LoadedAssetBundles().size() != 1 ||
            engine::AssetBundle::GetAllLoadedAssetBundles().size() != 1) {
            state.SkipWithError("bundles left loaded after releasing everything");
        }
        state.ResumeTiming();
    }
    state.counters["us_per_bundle"] =
        benchmark::Counter(static_cast<double>(bundles.count()) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["avg_dependencies"] = bundles.averageDependencies();
    engine::Runtime::Reset();
}
BENCHMARK(BM_LoadAndRelease)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WalkPendingOperations(benchmark::State& state) {
    engine::Runtime::Reset();
    AssetBundleManager::ResetState();
    // Without a manifest nothing is downloaded: every operation waits for a bundle that never comes.
    AssetBundleManager::SetLogMode(AssetBundleManager::LogMode::JustErrors);
    std::vector<std::shared_ptr<TvFramework::AssetBundleLoadAssetOperation>> operations;
    for (int i = 0; i < state.range(0); ++i) {
        operations.push_back(
            AssetBundleManager::LoadAssetAsync(BundleName(i % 50), "notes.txt", engine::AssetType::Text));
    }
    const bool tablesChange = state.range(1) != 0;
    for (auto _ : state) {
        if (tablesChange) {
            // Stands for a frame in which some bundle arrived or failed: every waiting operation
            // looks its bundle up again.
            ++AssetBundleManager::s_TablesVersion;
        }
        AssetBundleManager::UpdateInProgressOperations();
    }
    if (AssetBundleManager::InProgressOperations().size() != operations.size()) {
        state.SkipWithError("operations left the list");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    AssetBundleManager::ResetState();
}
// Second argument 1: the tables changed before every walk (the frame's worst case).
BENCHMARK(BM_WalkPendingOperations)->Args({1000, 0})->Args({1000, 1});

// The floor: a virtual call per heap object, its answer used, as in a walk that keeps everything.
// The callee is kept out of line so the loop makes real calls rather than folding them away.
struct Pollable {
    virtual ~Pollable() = default;
    virtual bool Update() = 0;
};
struct Waiting final : Pollable {
    bool waiting = true;
    [[gnu::noinline]] bool Update() override { return waiting; }
};

void BM_VirtualCallLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Pollable>> objects;
    for (int i = 0; i < state.range(0); ++i) {
        objects.push_back(std::make_unique<Waiting>());
    }
    for (auto _ : state) {
        std::size_t kept = 0;
        for (auto& object : objects) {
            kept += object->Update() ? 1 : 0;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualCallLoop)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
