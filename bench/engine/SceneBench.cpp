#include "bench/engine/BaselineObjects.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodes = 10000;
constexpr int kTasks = 100000;

class EmptyBehaviour final : public engine::Behaviour {
    ENGINE_COMPONENT(EmptyBehaviour)
    void Update() override {}
};

class TaskHost final : public engine::Behaviour {
    ENGINE_COMPONENT(TaskHost)
};

// One whole engine frame (every phase, fixed steps included) over 10,000 active nodes with one
// behaviour each whose Update does nothing.
void BM_FrameEngine(benchmark::State& state) {
    engine::Runtime::Reset();
    for (int i = 0; i < kNodes; ++i) {
        engine::Node::Create("node")->AddComponent<EmptyBehaviour>();
    }
    for (int i = 0; i < 3; ++i) {
        engine::Runtime::Step(1.0 / 60.0);  // Start, and the unused hooks drop off their lists
    }
    for (auto _ : state) {
        engine::Runtime::Step(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    engine::Runtime::Reset();
}
BENCHMARK(BM_FrameEngine);

// The same 10,000 virtual calls from a plain loop.
void BM_FrameBaseline(benchmark::State& state) {
    std::vector<std::unique_ptr<bench::Updatable>> objects;
    objects.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        objects.push_back(bench::MakeEmptyUpdatable());
    }
    for (auto _ : state) {
        for (auto& object : objects) {
            object->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_FrameBaseline);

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
