// BM_LoadAndRelease/N: N bundles on disk whose manifest forms a random layered dependency graph
// (about 3 dependencies per bundle counting the full lists), each loaded through
// AssetBundleManager.LoadAssetAsync, run through real frames until every operation is done, then,
// with the caches flushed, all released with UnloadAssetBundle, dependents first. Each bundle
// holds four assets (7 KB).
// Time per bundle should not grow with N (100 to 10,000).
//
// BM_WalkPendingOperations/C against BM_WalkBaseline/C: one per-frame walk of the in-progress list
// while 1,000 bundles are loaded and 1,000 more are being fetched, each waited for by an asset
// operation, against a plain loop over the same heap objects doing the same work. C = 0: nothing
// arrived since the last walk, so both skip every operation; C = 1: the tables changed, so both
// call every operation: each fetch asks its request, each waiting operation looks its bundle up.
// Both walks are timed with the fetch workers idle.
#include "BundleBenchFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/UrlFetch.h"
#include "engine/assets/UrlFetchJob.h"
#include "engine/runtime/Runtime.h"
#include "resources/AssetBundleManager.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using TvFramework::AssetBundleManager;
using namespace resbench;

// CPU time the kernel spent for the whole process so far.
double SystemSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

void BM_LoadAndRelease(benchmark::State& state) {
    BundleSet bundles(static_cast<int>(state.range(0)));
    LoadOperations operations;
    double releaseSeconds = 0;
    double systemSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshManager();
        operations.clear();
        state.ResumeTiming();
        const double systemStart = SystemSeconds();

        LoadNotes(0, bundles.count(), operations);
        std::size_t next = 0;
        StepUntil([&] {
            while (next < operations.size() && operations[next]->IsDone()) {
                ++next;
            }
            return next == operations.size();
        });
        // A game releases its bundles long after it loaded them, when their memory has left every
        // cache; without this the small sizes would release from the cache and the large ones not.
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        const auto releaseStart = std::chrono::steady_clock::now();
        for (int i = bundles.count() - 1; i >= 0; --i) {
            AssetBundleManager::UnloadAssetBundle(BundleName(i));
        }
        releaseSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - releaseStart).count();
        systemSeconds += SystemSeconds() - systemStart;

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
    // Where the time per bundle goes: the release part, and the kernel's part (file reads on the
    // fetch workers included).
    const double bundlesDone = static_cast<double>(state.iterations()) * bundles.count();
    state.counters["us_release_per_bundle"] = releaseSeconds * 1e6 / bundlesDone;
    state.counters["us_system_per_bundle"] = systemSeconds * 1e6 / bundlesDone;
    engine::Runtime::Reset();
}
BENCHMARK(BM_LoadAndRelease)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

constexpr int kWaiting = 1000;

// The manager as a game sees it while a batch of bundles downloads: kWaiting bundles loaded, as
// many more being fetched (no frame runs, so their fetches are never observed) and one asset
// operation waiting for each of those. The in-progress list holds the fetches and the waiting
// asset operations.
struct PendingWalk {
    BundleSet bundles{2 * kWaiting};
    LoadOperations operations;

    PendingWalk() {
        FreshManager();
        LoadNotes(0, kWaiting, operations);
        StepUntilDone(operations);
        operations.clear();
        LoadNotes(kWaiting, 2 * kWaiting, operations);
        // The fetch workers would otherwise read these bundles during the timed walks, on the
        // same core: the figure would be their noise, not the walk's cost.
        engine::UrlFetchService::WaitForLocalReads();
    }
    ~PendingWalk() { engine::Runtime::Reset(); }
};

void BM_WalkPendingOperations(benchmark::State& state) {
    PendingWalk walk;
    const std::size_t listed = AssetBundleManager::InProgressOperations().size();
    // Every operation looks once and goes idle, as after the frames that started them.
    AssetBundleManager::UpdateInProgressOperations();
    const bool tablesChange = state.range(0) != 0;
    for (auto _ : state) {
        if (tablesChange) {
            // Stands for a frame in which some bundle arrived or failed: the epoch moves, so every
            // fetch asks its request again and every waiting operation looks its bundle up again.
            ++AssetBundleManager::s_TablesVersion;
        }
        AssetBundleManager::UpdateInProgressOperations();
    }
    if (AssetBundleManager::InProgressOperations().size() != listed) {
        state.SkipWithError("operations left the list");
    }
    state.counters["operations"] = static_cast<double>(listed);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(listed));
}
// Argument 1: the tables changed before every walk (the frame's worst case); 0: nothing arrived.
BENCHMARK(BM_WalkPendingOperations)->Arg(0)->Arg(1);

// The fair loop: the same heap objects doing the same work, with nothing of the manager around
// it. Each object is one heap allocation of the size of the manager's object it stands for,
// made in the order the manager makes them, so both walks touch as much memory. Like the
// manager's list, the loop's list keeps beside each object the epoch at which it went idle, and
// skips it while that epoch is current; otherwise it calls the object, which answers as the
// manager's does: a fetch asks its request whether the transfer was observed, an asset operation
// looks its bundle up in a table of the same size as the manager's, and either, still waiting,
// goes idle at the current epoch. The callees stay out of line so the loop makes real calls. The
// loop's table is filled in one go, so its nodes lie together; the manager keeps the nodes of its
// tables in a pool for the same effect.
template <typename Real, typename Used>
using Padding = std::array<std::byte, (sizeof(Real) > sizeof(Used) ? sizeof(Real) - sizeof(Used) : 1)>;

struct Pending {
    virtual ~Pending() = default;
    virtual bool Update() = 0;
    const std::uint64_t* epoch = nullptr;
    std::uint64_t idleEpoch = 0;
};
// The fetch's job and request, with the flag the frame sets when it observes the completion.
struct FetchJob {
    Padding<engine::detail::FetchJob, bool> state{};
    bool observed = false;
};
struct FetchRequestFields {
    std::shared_ptr<FetchJob> job;
    bool disposed = false;
};
struct FetchRequest : FetchRequestFields {
    explicit FetchRequest(std::shared_ptr<FetchJob> fetchJob) : FetchRequestFields{std::move(fetchJob)} {}
    [[gnu::noinline]] bool IsDone() const { return disposed || job->observed; }
    Padding<engine::UrlRequest, FetchRequestFields> state{};
};
struct FetchingFields : Pending {
    std::shared_ptr<FetchRequest> fetch;
};
struct Fetching final : FetchingFields {
    Fetching(std::shared_ptr<FetchRequest> request, const std::uint64_t& current) {
        fetch = std::move(request);
        epoch = &current;
    }
    [[gnu::noinline]] bool Update() override {
        if (fetch->IsDone()) {
            return false;
        }
        idleEpoch = *epoch;
        return true;
    }
    Padding<TvFramework::AssetBundleDownloadFromWebOperation, FetchingFields> state{};
};
using LoadedTable = std::unordered_map<std::string, std::shared_ptr<int>>;
struct WaitingFields : Pending {
    const LoadedTable* loaded = nullptr;
    std::string bundle;
};
struct WaitingForBundle final : WaitingFields {
    WaitingForBundle(const LoadedTable& table, const std::uint64_t& current, std::string name) {
        loaded = &table;
        epoch = &current;
        bundle = std::move(name);
    }
    [[gnu::noinline]] bool Update() override {
        idleEpoch = *epoch;
        return !loaded->contains(bundle);
    }
    Padding<TvFramework::AssetBundleLoadAssetOperationFull, WaitingFields> state{};
};

struct BaselineList {
    std::vector<std::unique_ptr<Pending>> objects;
    std::vector<std::uint64_t> idle;
};

// Out of line, so that a profile shows the loop by itself. It drops what finished, moving the
// rest down in one pass, as the manager's walk does (nothing finishes in this bench, but both
// loops look).
[[gnu::noinline]] std::size_t WalkBaseline(BaselineList& list, const std::uint64_t& epoch) {
    std::uint64_t now = epoch;
    std::size_t write = 0;
    for (std::size_t read = 0; read < list.objects.size(); ++read) {
        if (list.idle[read] != now) {
            Pending& object = *list.objects[read];
            const bool keep = object.Update();
            list.idle[read] = object.idleEpoch;
            now = epoch;
            if (!keep) {
                list.objects[read].reset();
                continue;
            }
        }
        if (write != read) {
            list.objects[write] = std::move(list.objects[read]);
            list.idle[write] = list.idle[read];
        }
        ++write;
    }
    list.objects.resize(write);
    list.idle.resize(write);
    return write;
}

void BM_WalkBaseline(benchmark::State& state) {
    // The manager's list, kind by kind: true for a fetch.
    std::vector<bool> fetches;
    {
        PendingWalk walk;
        for (const auto& operation : AssetBundleManager::InProgressOperations()) {
            fetches.push_back(dynamic_cast<TvFramework::AssetBundleDownloadOperation*>(operation.get()) !=
                              nullptr);
        }
    }
    LoadedTable loaded;
    for (int i = 0; i < kWaiting; ++i) {
        loaded.emplace(BundleName(i), std::make_shared<int>(i));
    }
    std::uint64_t epoch = 1;
    BaselineList list;
    int waiting = kWaiting;
    for (const bool fetch : fetches) {
        if (fetch) {
            list.objects.push_back(std::make_unique<Fetching>(
                std::make_shared<FetchRequest>(std::make_shared<FetchJob>()), epoch));
        } else {
            list.objects.push_back(std::make_unique<WaitingForBundle>(loaded, epoch, BundleName(waiting++)));
        }
        list.idle.push_back(0);
    }
    // As the manager's list stands after the frames that loaded the first bundles: every object
    // looked once and went idle.
    WalkBaseline(list, epoch);
    const bool tablesChange = state.range(0) != 0;
    for (auto _ : state) {
        epoch += tablesChange ? 1 : 0;
        benchmark::DoNotOptimize(WalkBaseline(list, epoch));
    }
    state.counters["operations"] = static_cast<double>(list.objects.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.objects.size()));
}
BENCHMARK(BM_WalkBaseline)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
