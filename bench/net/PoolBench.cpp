// The buffer pool against the allocator: taking and returning a 64-byte pooled buffer
// from 4 threads at once, against new[]/delete[] of the same 64-byte arrays.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "net/ByteBuffer.h"

namespace {

void BM_PoolGetDispose64(benchmark::State& state) {
    for (auto _ : state) {
        auto buffer = DaxFramework::ByteBuffer::GetFromPool(64);
        benchmark::DoNotOptimize(buffer->GetBuffer().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NewDelete64(benchmark::State& state) {
    for (auto _ : state) {
        auto* array = new uint8_t[64];
        benchmark::DoNotOptimize(array);
        delete[] array;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_NewDelete64)->Threads(4);
BENCHMARK(BM_PoolGetDispose64)->Threads(4);
BENCHMARK_MAIN();
