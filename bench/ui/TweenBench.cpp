// ui_tween_bench: 10,000 running TweenPositions (ease in-out, looping) stepped by the real frame
// loop, against a plain loop that keeps the same factors, evaluates the same easing and writes
// the same 10,000 local positions. Both run in turn inside every iteration, so load on the machine
// weighs on them alike. Counters, per frame in µs: the tweens' frame and the plain loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "ui/TweenPosition.h"

namespace {

constexpr int kTweens = 10000;
constexpr double kDelta = 1.0 / 60.0;
using Clock = std::chrono::steady_clock;

struct PlainMover {
    engine::Transform* transform;
    glm::vec3 from;
    glm::vec3 to;
    float factor;
};

void BM_TweenPositions(benchmark::State& state) {
    engine::Runtime::Reset();
    std::vector<PlainMover> plain;
    plain.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        const glm::vec3 from(static_cast<float>(i), 0.0f, 0.0f);
        const glm::vec3 to(static_cast<float>(i), 100.0f, 50.0f);
        // Durations spread so the tweens are at different points of their loops.
        auto* tween = engine::Node::Create("tween")->AddComponent<TweenPosition>();
        tween->from = from;
        tween->to = to;
        tween->duration = 1.0f + static_cast<float>(i % 7) * 0.25f;
        tween->style = UITweener::Style::Loop;
        tween->method = UITweener::Method::EaseInOut;
        plain.push_back({engine::Node::Create("plain")->transform(), from, to, 0.0f});
    }
    engine::Runtime::Step(kDelta);  // Start, and the first step of every tween

    double tweenSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine::Runtime::Step(kDelta);
        const auto tweened = Clock::now();
        int i = 0;
        for (PlainMover& mover : plain) {
            const float duration = 1.0f + static_cast<float>(i++ % 7) * 0.25f;
            mover.factor += static_cast<float>(kDelta) / duration;
            if (mover.factor > 1.0f) {
                mover.factor -= std::floor(mover.factor);
            }
            const float eased = UITweener::Ease(UITweener::Method::EaseInOut, false, mover.factor);
            mover.transform->SetLocalPosition(mover.from * (1.0f - eased) + mover.to * eased);
        }
        const auto looped = Clock::now();
        benchmark::DoNotOptimize(plain.back().transform->localPosition());
        tweenSeconds += std::chrono::duration<double>(tweened - start).count();
        plainSeconds += std::chrono::duration<double>(looped - tweened).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["tween_frame_us"] = tweenSeconds / frames * 1e6;
    state.counters["plain_frame_us"] = plainSeconds / frames * 1e6;
    engine::Runtime::Reset();
}
BENCHMARK(BM_TweenPositions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
