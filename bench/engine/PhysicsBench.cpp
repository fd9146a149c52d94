/*
 * Compares the engine's physics step with a hand-written one on the same moving scene. TheLayout
 * scatters the spheres and boxes once, and SpherePosition turns a step number into a place, so
 * both benchmarks see the same positions at the same step. The engine side moves transforms and
 * calls Simulate; the baseline rebuilds shapes and bounds, lets the broad phase propose pairs,
 * filters and tests them, and sorts what is left. Both report the average number of contacts per
 * step, which shows whether they did comparable work.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/BroadPhase.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

// 1,000 moving trigger spheres (kinematic bodies) among 100 static boxes: the engine's physics
// step against a plain loop over flat arrays that runs the same broad phase, the same filters and
// the same exact tests and keeps the sorted contact list (the engine also tells both sides of
// every contact). Only the step is timed; the spheres are moved between steps on both sides alike.
namespace {

constexpr int kSpheres = 1000;
constexpr int kBoxes = 100;
constexpr float kField = 60.0f;  // the spheres and boxes share a 60 x 6 x 60 region

// A deterministic scatter in 0..1.
float Scatter(std::uint32_t& state) {
    // The unsigned product wraps at 32 bits, which is well defined. The top 24 bits are then
    // divided by 2^24; a float holds 24 bits exactly, so the result can be 0 but never reaches 1.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

struct Layout {
    std::vector<glm::vec3> sphereStart;
    std::vector<glm::vec3> sphereVelocity;
    std::vector<glm::vec3> boxCenter;
    std::vector<glm::vec3> boxSize;
};

const Layout& TheLayout() {
    // Built on the first call and shared from then on, so both benchmarks read the same scatter
    // whichever runs first.
    static const Layout layout = [] {
        Layout l;
        std::uint32_t state = 2024;
        for (int i = 0; i < kSpheres; ++i) {
            l.sphereStart.emplace_back(Scatter(state) * kField, Scatter(state) * 6.0f,
                                       Scatter(state) * kField);
            // Units per step, between -0.5 and 0.5 in x and z. With no vertical part a sphere
            // keeps its starting height.
            l.sphereVelocity.emplace_back(Scatter(state) - 0.5f, 0.0f, Scatter(state) - 0.5f);
        }
        for (int i = 0; i < kBoxes; ++i) {
            // Centred at 3 and 6 high, a box spans the full height of the region, so whether a
            // sphere touches it depends on x and z alone. The sides are 2 to 5 long.
            l.boxCenter.emplace_back(Scatter(state) * kField, 3.0f, Scatter(state) * kField);
            l.boxSize.emplace_back(2.0f + Scatter(state) * 3.0f, 6.0f, 2.0f + Scatter(state) * 3.0f);
        }
        return l;
    }();
    return layout;
}

glm::vec3 SpherePosition(int sphere, int step) {
    const Layout& l = TheLayout();
    // Computed from the start instead of added up, so no rounding error gathers. Every 200 steps
    // the scene jumps back: at a speed of 0.3 a sphere is 59.7 from its start at step 199 and on
    // it again at step 200.
    glm::vec3 p = l.sphereStart[static_cast<std::size_t>(sphere)] +
                  l.sphereVelocity[static_cast<std::size_t>(sphere)] * static_cast<float>(step % 200);
    return p;
}

constexpr float kRadius = 0.5f;

void BM_PhysicsStepEngine(benchmark::State& state) {
    engine::Runtime::Reset();
    const Layout& l = TheLayout();
    std::vector<engine::Transform*> spheres;
    for (int i = 0; i < kSpheres; ++i) {
        engine::Node* node = engine::Node::Create("sphere");
        node->transform()->SetPosition(SpherePosition(i, 0));
        auto* collider = node->AddComponent<engine::SphereCollider>();
        collider->SetRadius(kRadius);
        collider->SetIsTrigger(true);
        node->AddComponent<engine::Rigidbody>()->isKinematic = true;
        spheres.push_back(node->transform());
    }
    // The boxes get a collider but no body and are not touched again after this loop.
    for (int i = 0; i < kBoxes; ++i) {
        engine::Node* node = engine::Node::Create("box");
        node->transform()->SetPosition(l.boxCenter[static_cast<std::size_t>(i)]);
        node->AddComponent<engine::BoxCollider>()->SetSize(l.boxSize[static_cast<std::size_t>(i)]);
    }
    int step = 0;
    std::int64_t contacts = 0;
    for (auto _ : state) {
        // Moving 1,000 transforms is preparation, so the clock stands still until all of them are
        // in place.
        state.PauseTiming();
        ++step;
        for (int i = 0; i < kSpheres; ++i) {
            spheres[static_cast<std::size_t>(i)]->SetPosition(SpherePosition(i, step));
        }
        state.ResumeTiming();
        engine::Physics::Simulate();
        // Added up over all steps and divided by the iterations at the end. The count varies with
        // the step, so two runs of different length can report slightly different averages.
        contacts += engine::Physics::contactCount();
    }
    state.counters["contacts"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
    engine::Runtime::Reset();
}
BENCHMARK(BM_PhysicsStepEngine)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepBaseline(benchmark::State& state) {
    const Layout& l = TheLayout();
    // Spheres take indices 0 to 999 and boxes 1,000 to 1,099; the loops below rely on that split
    // to tell the shapes apart.
    const std::size_t count = kSpheres + kBoxes;
    std::vector<glm::vec3> centers(count);
    std::vector<unsigned char> trigger(count, 0);
    std::vector<int> layer(count, 0);
    for (int i = 0; i < kSpheres; ++i) {
        trigger[static_cast<std::size_t>(i)] = 1;
    }
    for (int i = 0; i < kBoxes; ++i) {
        centers[static_cast<std::size_t>(kSpheres + i)] = l.boxCenter[static_cast<std::size_t>(i)];
    }
    std::vector<engine::physics::WorldShape> shapes(count);
    std::vector<engine::physics::Aabb> bounds(count);
    std::vector<std::uint64_t> found;
    std::vector<std::uint64_t> previous;
    // Kept outside the loop together with the vectors, so storage that has grown in one step is
    // there for the next.
    engine::physics::SweepAndPrune broadPhase;
    const glm::quat noTurn(1, 0, 0, 0);
    int step = 0;
    std::int64_t contacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++step;
        for (int i = 0; i < kSpheres; ++i) {
            centers[static_cast<std::size_t>(i)] = SpherePosition(i, step);
        }
        state.ResumeTiming();
        // Boxes are rebuilt too although they never move, so each step pays for all 1,100 shapes.
        // Box sizes are halved on the way in: 3 x 6 x 4 is passed as 1.5, 3, 2.
        for (std::size_t i = 0; i < count; ++i) {
            shapes[i] = i < kSpheres ? engine::physics::WorldShape::Sphere(centers[i], kRadius)
                                     : engine::physics::WorldShape::Box(centers[i], noTurn,
                                                                        l.boxSize[i - kSpheres] * 0.5f);
            bounds[i] = shapes[i].Bounds();
        }
        found.clear();
        broadPhase.FindPairs(bounds, [&](int i, int j) {
            const auto a = static_cast<std::size_t>(i);
            const auto b = static_cast<std::size_t>(j);
            // Drops pairs of two boxes, as neither is a trigger. All layers are 0 here, so the
            // layer test rejects nothing and merely adds its cost.
            if ((trigger[a] | trigger[b]) == 0 || layer[a] != layer[b]) {
                return;
            }
            if (engine::physics::Overlap(shapes[a], shapes[b])) {
                // Packs the pair into one number with the first index in the upper half, so a
                // plain sort orders by first index and then by second. The pair (3, 1005) sorts
                // after (3, 7) and before (4, 0).
                found.push_back(static_cast<std::uint64_t>(a) << 32 | b);
            }
        });
        std::sort(found.begin(), found.end());
        // After the swap previous holds this step's contacts, which is why the count is taken from
        // it. found receives the older list and is cleared at the next step, keeping its capacity.
        std::swap(found, previous);
        contacts += static_cast<std::int64_t>(previous.size());
        benchmark::DoNotOptimize(previous.data());
    }
    state.counters["contacts"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStepBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
