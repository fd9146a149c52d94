// Destroying nodes, three ways, at 10,000 / 100,000 / 1,000,000 nodes with one behaviour each:
// one by one in creation order, by unloading their scene, and by destroying their common parent.
// The per-node time must stay flat as the count grows (compare_destroy.sh prints the growth).
//
// Every size destroys nodes that are no longer in the caches, as a level's nodes are when it
// unloads: without that, 10,000 freshly made nodes sit in the cache and 1,000,000 cannot, and the
// growth would measure the cache size rather than the work per node.
#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <utility>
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

// Writes a buffer twice the size of the last-level cache, pushing out everything else.
void EvictCaches() {
    static std::vector<char> buffer(64u << 20);
    for (std::size_t i = 0; i < buffer.size(); i += 64) {
        buffer[i] = static_cast<char>(buffer[i] + 1);
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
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
        EvictCaches();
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
        EvictCaches();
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
        EvictCaches();
        state.ResumeTiming();
        engine::Object::DestroyImmediate(parent);
    }
    Finish(state);
}

// The plain C++ floor: nodes of heap objects, as big as the engine's node, transform and
// behaviour, allocated in creation order and freed front to back through a virtual destructor.
struct PlainComponent {
    virtual ~PlainComponent() = default;
    std::byte state[sizeof(EmptyBehaviour) - sizeof(void*)];
};
struct PlainTransform {
    std::byte state[sizeof(engine::Transform)];
};
struct PlainNode {
    std::unique_ptr<PlainTransform> transform = std::make_unique<PlainTransform>();
    std::vector<std::unique_ptr<PlainComponent>> components;
    std::byte state[sizeof(engine::Node) - sizeof(transform) - sizeof(components)];
};

void BM_DestroyBaseline(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<PlainNode>> nodes;
        nodes.reserve(static_cast<std::size_t>(state.range(0)));
        for (int i = 0; i < state.range(0); ++i) {
            nodes.push_back(std::make_unique<PlainNode>());
            nodes.back()->components.push_back(std::make_unique<PlainComponent>());
        }
        EvictCaches();
        state.ResumeTiming();
        nodes.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv) {
    // The same number of nodes at every size, so the small sizes are not a millisecond of noise.
    const std::pair<int, int> sizes[] = {{10'000, 100}, {100'000, 10}, {1'000'000, 1}};
    for (const auto& [name, run] : {std::pair{"BM_DestroyOneByOne", &BM_DestroyOneByOne},
                                    std::pair{"BM_DestroyBySceneUnload", &BM_DestroyBySceneUnload},
                                    std::pair{"BM_DestroyByParent", &BM_DestroyByParent},
                                    std::pair{"BM_DestroyBaseline", &BM_DestroyBaseline}}) {
        for (const auto& [count, iterations] : sizes) {
            benchmark::RegisterBenchmark(name, run)
                ->Arg(count)
                ->Iterations(iterations)
                ->Repetitions(5)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
