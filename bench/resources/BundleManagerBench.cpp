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
// arrived since the last walk; C = 1: the tables changed, so every waiting operation looks again.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/UrlFetch.h"
#include "engine/assets/UrlFetchJob.h"
#include "engine/core/Platform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "resources/AssetBundleManager.h"
#include "shell/RuntimeEnv.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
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

// Writes a buffer twice the size of the last-level cache, so what was touched before is gone from it.
void EvictCaches() {
    static std::vector<std::uint8_t> buffer(64u << 20);
    static std::uint8_t pass = 0;
    std::memset(buffer.data(), ++pass, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
}

// CPU time the kernel spent for the whole process so far.
double SystemSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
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
    double releaseSeconds = 0;
    double systemSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshManager();
        operations.clear();
        state.ResumeTiming();
        const double systemStart = SystemSeconds();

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
    std::vector<std::shared_ptr<TvFramework::AssetBundleLoadAssetOperation>> operations;

    PendingWalk() {
        FreshManager();
        for (int i = 0; i < kWaiting; ++i) {
            operations.push_back(
                AssetBundleManager::LoadAssetAsync(BundleName(i), "notes.txt", engine::AssetType::Text));
        }
        StepUntil([&] {
            return std::all_of(operations.begin(), operations.end(),
                               [](const auto& op) { return op->IsDone(); });
        });
        operations.clear();
        for (int i = kWaiting; i < 2 * kWaiting; ++i) {
            operations.push_back(
                AssetBundleManager::LoadAssetAsync(BundleName(i), "notes.txt", engine::AssetType::Text));
        }
    }
    ~PendingWalk() { engine::Runtime::Reset(); }
};

void BM_WalkPendingOperations(benchmark::State& state) {
    PendingWalk walk;
    const std::size_t listed = AssetBundleManager::InProgressOperations().size();
    const bool tablesChange = state.range(0) != 0;
    for (auto _ : state) {
        if (tablesChange) {
            // Stands for a frame in which some bundle arrived or failed: every waiting operation
            // looks its bundle up again.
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
// made in the order the manager makes them, so both walks touch as much memory. A fetch asks its
// request whether the transfer was observed; an asset operation is skipped while the version it
// saw is current, and otherwise looks its bundle up in a table of the same size as the manager's
// and keeps waiting. The callees stay out of line so the loop makes real calls.
template <typename Real, typename Used>
using Padding = std::array<std::byte, (sizeof(Real) > sizeof(Used) ? sizeof(Real) - sizeof(Used) : 1)>;

struct Pending {
    virtual ~Pending() = default;
    virtual bool Update() = 0;
    std::uint64_t idleVersion = 0;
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
    explicit Fetching(std::shared_ptr<FetchRequest> request) { fetch = std::move(request); }
    [[gnu::noinline]] bool Update() override { return !fetch->IsDone(); }
    Padding<TvFramework::AssetBundleDownloadFromWebOperation, FetchingFields> state{};
};
using LoadedTable = std::unordered_map<std::string, std::shared_ptr<int>>;
struct WaitingFields : Pending {
    const LoadedTable* loaded = nullptr;
    const std::uint64_t* tablesVersion = nullptr;
    std::string bundle;
};
struct WaitingForBundle final : WaitingFields {
    WaitingForBundle(const LoadedTable& table, const std::uint64_t& version, std::string name) {
        loaded = &table;
        tablesVersion = &version;
        bundle = std::move(name);
    }
    [[gnu::noinline]] bool Update() override {
        idleVersion = *tablesVersion;
        return !loaded->contains(bundle);
    }
    Padding<TvFramework::AssetBundleLoadAssetOperationFull, WaitingFields> state{};
};

// Out of line, so that a profile shows the loop by itself.
[[gnu::noinline]] std::size_t WalkBaseline(std::vector<std::unique_ptr<Pending>>& objects,
                                           std::uint64_t version) {
    std::size_t kept = 0;
    for (auto& object : objects) {
        kept += object->idleVersion == version || object->Update() ? 1 : 0;
    }
    return kept;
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
    std::uint64_t version = 1;
    std::vector<std::unique_ptr<Pending>> objects;
    int waiting = kWaiting;
    for (const bool fetch : fetches) {
        if (fetch) {
            objects.push_back(
                std::make_unique<Fetching>(std::make_shared<FetchRequest>(std::make_shared<FetchJob>())));
        } else {
            objects.push_back(std::make_unique<WaitingForBundle>(loaded, version, BundleName(waiting++)));
        }
    }
    const bool tablesChange = state.range(0) != 0;
    for (auto _ : state) {
        version += tablesChange ? 1 : 0;
        benchmark::DoNotOptimize(WalkBaseline(objects, version));
    }
    state.counters["operations"] = static_cast<double>(objects.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_WalkBaseline)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
