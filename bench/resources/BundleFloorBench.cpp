// BM_LoadAndReleaseFloor/N: the floor under BM_LoadAndRelease/N. Plain C++ with nothing of the
// engine around it makes, per bundle, as many heap blocks of the same sizes as the manager keeps
// for a loaded bundle (measured: every block allocated while 100 bundles load and still held when
// they are done, on every thread), and makes the same reference-counted lookups: the bundle and
// each of its full dependencies in a manifest table and a table of loaded bundles, both of N names.
// Then, with the caches flushed, it releases dependents first. Whatever this grows from 100 to
// 10,000 bundles is the memory hierarchy's and the allocator's, not the manager's.
#include "AllocationLog.h"
#include "BundleBenchFixture.h"
#include "resources/AssetBundleManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace resbench;
using TvFramework::AssetBundleManager;

constexpr int kMeasured = 100;

// The sizes of the blocks the manager holds for each of kMeasured loaded bundles, in the order it
// made them, split evenly.
const std::vector<std::vector<std::size_t>>& BlocksPerBundle() {
    static const std::vector<std::vector<std::size_t>> blocks = [] {
        BundleSet bundles(kMeasured);
        FreshManager();
        LoadOperations operations;
        StartAllocationLog();
        LoadNotes(0, kMeasured, operations);
        StepUntilDone(operations);
        const std::vector<std::size_t> sizes = StopAllocationLog();
        operations.clear();
        engine::Runtime::Reset();
        std::vector<std::vector<std::size_t>> split(kMeasured);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            split[i * kMeasured / sizes.size()].push_back(sizes[i]);
        }
        return split;
    }();
    return blocks;
}

struct Loaded {
    int references = 0;
    std::vector<void*> blocks;
};

void BM_LoadAndReleaseFloor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto& blocksPerBundle = BlocksPerBundle();
    std::unordered_map<std::string, std::vector<std::string>> manifest;
    {
        engine::AssetBundleManifest layered;
        FillLayeredManifest(count, layered);
        for (int i = 0; i < count; ++i) {
            manifest.emplace(BundleName(i), layered.GetAllDependencies(BundleName(i)));
        }
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(BundleName(i));
    }
    std::size_t blocksPerRun = 0;
    for (int i = 0; i < count; ++i) {
        blocksPerRun += blocksPerBundle[static_cast<std::size_t>(i % kMeasured)].size();
    }

    std::unordered_map<std::string, std::unique_ptr<Loaded>> loaded;
    auto reference = [&](const std::string& name) {
        std::unique_ptr<Loaded>& entry = loaded[name];
        if (entry == nullptr) {
            entry = std::make_unique<Loaded>();
            const int index = std::atoi(name.c_str() + 1);
            for (const std::size_t size : blocksPerBundle[static_cast<std::size_t>(index % kMeasured)]) {
                void* block = std::malloc(size);
                benchmark::DoNotOptimize(block);
                entry->blocks.push_back(block);
            }
        }
        ++entry->references;
    };
    auto release = [&](const std::string& name) {
        const auto found = loaded.find(name);
        if (found == loaded.end() || --found->second->references > 0) {
            return;
        }
        for (void* block : found->second->blocks) {
            std::free(block);
        }
        loaded.erase(found);
    };

    double releaseSeconds = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            for (const std::string& dependency : manifest.find(name)->second) {
                reference(dependency);
            }
            reference(name);
        }
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        const auto releaseStart = std::chrono::steady_clock::now();
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            release(*name);
            for (const std::string& dependency : manifest.find(*name)->second) {
                release(dependency);
            }
        }
        releaseSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - releaseStart).count();
        if (!loaded.empty()) {
            state.SkipWithError("blocks left after releasing everything");
        }
    }
    state.counters["us_per_bundle"] =
        benchmark::Counter(static_cast<double>(count) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["blocks_per_bundle"] = static_cast<double>(blocksPerRun) / count;
    state.counters["us_release_per_bundle"] =
        releaseSeconds * 1e6 / (static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_LoadAndReleaseFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
