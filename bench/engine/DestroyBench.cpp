// Destroying nodes, three ways, at 10,000 / 100,000 / 1,000,000 nodes with one behaviour each:
// one by one in creation order, by unloading their scene, and by destroying their common parent.
// The per-node time must stay flat as the count grows (compare_destroy.sh prints the growth).
#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class EmptyBehaviour final : public engine::Behaviour {
    ENGINE_COMPONENT(EmptyBehaviour)
    void Update() override {}
};

std::vector<engine::Node*> MakeNodes(int count, engine::Node* parent) {
    std::vector<engine::Node*> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        engine::Node* node = engine::Node::Create("node");
        node->AddComponent<EmptyBehaviour>();
        if (parent != nullptr) {
            node->transform()->SetParent(parent->transform(), false);
        }
        nodes.push_back(node);
    }
    return nodes;
}

void Finish(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Runtime::Reset();
}

void BM_DestroyOneByOne(benchmark::State& state) {
    engine::Runtime::Reset();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<engine::Node*> nodes = MakeNodes(static_cast<int>(state.range(0)), nullptr);
        state.ResumeTiming();
        for (engine::Node* node : nodes) {
            engine::Object::DestroyImmediate(node);
        }
    }
    Finish(state);
}

void BM_DestroyBySceneUnload(benchmark::State& state) {
    engine::Runtime::Reset();
    engine::Scene* keep = engine::SceneManager::GetActiveScene();
    for (auto _ : state) {
        state.PauseTiming();
        engine::Scene* level = engine::SceneManager::CreateScene("level");
        engine::SceneManager::SetActiveScene(level);
        MakeNodes(static_cast<int>(state.range(0)), nullptr);
        engine::SceneManager::SetActiveScene(keep);
        state.ResumeTiming();
        if (!engine::SceneManager::UnloadScene(level)) {
            state.SkipWithError("the scene was not unloaded");
            break;
        }
    }
    Finish(state);
}

void BM_DestroyByParent(benchmark::State& state) {
    engine::Runtime::Reset();
    for (auto _ : state) {
        state.PauseTiming();
        engine::Node* parent = engine::Node::Create("parent");
        MakeNodes(static_cast<int>(state.range(0)), parent);
        state.ResumeTiming();
        engine::Object::DestroyImmediate(parent);
    }
    Finish(state);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_DestroyOneByOne)->Apply(Sizes);
BENCHMARK(BM_DestroyBySceneUnload)->Apply(Sizes);
BENCHMARK(BM_DestroyByParent)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
