#include "bench/engine/BaselineObjects.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kTasks = 100000;

class EmptyBehaviour final : public engine::Behaviour {
    ENGINE_COMPONENT(EmptyBehaviour)
    void Update() override {}
};

class CountingBehaviour final : public engine::Behaviour {
    ENGINE_COMPONENT(CountingBehaviour)
    void Update() override { ++count; }
    int count = 0;
};

class TaskHost final : public engine::Behaviour {
    ENGINE_COMPONENT(TaskHost)
};

void FrameSizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}

// One whole engine frame (every phase, fixed steps included) over active nodes with one behaviour
// each, whose Update does nothing or adds one to a field of its own.
template <typename Behaviour>
void BM_FrameEngine(benchmark::State& state) {
    engine::Runtime::Reset();
    const auto nodes = static_cast<int>(state.range(0));
    for (int i = 0; i < nodes; ++i) {
        engine::Node::Create("node")->AddComponent<Behaviour>();
    }
    for (int i = 0; i < 3; ++i) {
        engine::Runtime::Step(1.0 / 60.0);  // Start, and the unused hooks drop off their lists
    }
    for (auto _ : state) {
        engine::Runtime::Step(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    engine::Runtime::Reset();
}
BENCHMARK(BM_FrameEngine<EmptyBehaviour>)->Name("BM_FrameEngine")->Apply(FrameSizes);
BENCHMARK(BM_FrameEngine<CountingBehaviour>)->Name("BM_FrameEngineCounting")->Apply(FrameSizes);

// The same virtual calls from a plain loop over objects allocated the way components are: one heap
// allocation each, in creation order, as big as a behaviour.
void FrameBaseline(benchmark::State& state, std::unique_ptr<bench::Updatable> (*make)()) {
    const auto nodes = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<bench::Updatable>> objects;
    objects.reserve(static_cast<std::size_t>(nodes));
    for (int i = 0; i < nodes; ++i) {
        objects.push_back(make());
    }
    for (auto _ : state) {
        for (auto& object : objects) {
            object->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}
void BM_FrameBaseline(benchmark::State& state) {
    FrameBaseline(state, &bench::MakeEmptyUpdatable);
}
void BM_FrameBaselineCounting(benchmark::State& state) {
    FrameBaseline(state, &bench::MakeCountingUpdatable);
}
BENCHMARK(BM_FrameBaseline)->Apply(FrameSizes);
BENCHMARK(BM_FrameBaselineCounting)->Apply(FrameSizes);

engine::Task WaitOneFrame(int* finished) {
    co_await engine::NextFrame{};
    ++*finished;
}

// Starting 100,000 tasks that each wait one frame, and the frame that finishes them all.
void BM_TasksEngine(benchmark::State& state) {
    engine::Runtime::Reset();
    auto* host = engine::Node::Create("host")->AddComponent<TaskHost>();
    engine::Runtime::Step(1.0 / 60.0);
    int finished = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTasks; ++i) {
            host->StartTask(WaitOneFrame(&finished));
        }
        engine::Runtime::Step(1.0 / 60.0);
    }
    if (finished != kTasks * static_cast<int>(state.iterations())) {
        state.SkipWithError("not every task finished");
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
    engine::Runtime::Reset();
}
BENCHMARK(BM_TasksEngine);

// 100,000 heap-allocated callbacks queued in a vector, then each run once and freed.
void BM_TasksBaseline(benchmark::State& state) {
    std::vector<std::unique_ptr<bench::Callback>> queue;
    int finished = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTasks; ++i) {
            queue.push_back(bench::MakeCountingCallback(&finished));
        }
        for (auto& callback : queue) {
            callback->Run();
        }
        queue.clear();
    }
    benchmark::DoNotOptimize(finished);
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_TasksBaseline);

}  // namespace

BENCHMARK_MAIN();
