// The buffer pool against the allocator, with 64-byte buffers and 4 threads at once:
//
// - same thread: each thread takes a buffer and gives it back at once (GetFromPool/Dispose
//   against new[]/delete[] of the same 64-byte arrays);
// - cross thread: two producer threads take buffers and hand them, in batches, to two
//   consumer threads that release them, as buffers filled on the I/O thread end on the main
//   thread. Both sides use the same hand-over, so the difference is the pool's cost of
//   moving buffers from the threads that release them back to the threads that take them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "net/ByteBuffer.h"

namespace {

using DaxFramework::ByteBuffer;

constexpr int kSize = 64;

void BM_PoolGetDispose64(benchmark::State& state) {
    for (auto _ : state) {
        auto buffer = ByteBuffer::GetFromPool(kSize);
        benchmark::DoNotOptimize(buffer->GetBuffer().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NewDelete64(benchmark::State& state) {
    for (auto _ : state) {
        auto* array = new uint8_t[kSize];
        benchmark::DoNotOptimize(array);
        delete[] array;
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr int kPairs = 2;
constexpr int64_t kPerProducer = 1 << 20;
constexpr size_t kBatch = 1024;
constexpr size_t kQueuedBatches = 4;  // the producer waits beyond this, so buffers do not pile up

// Batches of items from one producer thread to one consumer thread. Blocking, not spinning,
// so the figure stays meaningful when the threads share fewer cores than there are threads.
template <class Item>
class BatchQueue {
  public:
    void Push(std::vector<Item> batch) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] { return batches_.size() < kQueuedBatches; });
        batches_.push_back(std::move(batch));
        notEmpty_.notify_one();
    }
    // An empty batch is the end.
    std::vector<Item> Pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [&] { return !batches_.empty(); });
        std::vector<Item> batch = std::move(batches_.front());
        batches_.pop_front();
        notFull_.notify_one();
        return batch;
    }

  private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<std::vector<Item>> batches_;
};

int64_t ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Runs kPairs producer/consumer pairs to the end; `take` makes an item, `release` ends it.
// Returns the processor time the threads spent, in nanoseconds: waiting for the other side
// costs none, so a machine busy with other work changes it little.
template <class Item, class Take, class Release>
int64_t RunPairs(Take take, Release release) {
    std::vector<BatchQueue<Item>> queues(kPairs);
    std::vector<std::thread> threads;
    std::atomic<int64_t> cpu{0};
    for (int pair = 0; pair < kPairs; ++pair) {
        BatchQueue<Item>& queue = queues[static_cast<size_t>(pair)];
        threads.emplace_back([&queue, &cpu, take] {
            const int64_t start = ThreadCpuNanoseconds();
            for (int64_t made = 0; made < kPerProducer;) {
                std::vector<Item> batch;
                batch.reserve(kBatch);
                for (; batch.size() < kBatch && made < kPerProducer; ++made) {
                    batch.push_back(take());
                }
                queue.Push(std::move(batch));
            }
            queue.Push({});
            cpu += ThreadCpuNanoseconds() - start;
        });
        threads.emplace_back([&queue, &cpu, release] {
            const int64_t start = ThreadCpuNanoseconds();
            for (std::vector<Item> batch = queue.Pop(); !batch.empty(); batch = queue.Pop()) {
                for (Item& item : batch) {
                    release(item);
                }
            }
            cpu += ThreadCpuNanoseconds() - start;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return cpu.load();
}

// Processor time per buffer, taking and releasing together.
void SetCrossThreadCounters(benchmark::State& state, int64_t cpuNanoseconds) {
    const auto buffers = static_cast<double>(state.iterations() * kPairs * kPerProducer);
    state.SetItemsProcessed(state.iterations() * kPairs * kPerProducer);
    state.counters["cpu_ns_per_buffer"] = static_cast<double>(cpuNanoseconds) / buffers;
}

void BM_PoolCrossThread64(benchmark::State& state) {
    int64_t cpu = 0;
    for (auto _ : state) {
        cpu += RunPairs<ByteBuffer::Ptr>(
            [] {
                ByteBuffer::Ptr buffer = ByteBuffer::GetFromPool(kSize);
                buffer->WriteByte(1);  // touched by the taker, as a filled buffer would be
                return buffer;
            },
            [](ByteBuffer::Ptr& buffer) { buffer.reset(); });
    }
    SetCrossThreadCounters(state, cpu);
}

void BM_NewDeleteCrossThread64(benchmark::State& state) {
    int64_t cpu = 0;
    for (auto _ : state) {
        cpu += RunPairs<uint8_t*>(
            [] {
                auto* array = new uint8_t[kSize];
                array[0] = 1;
                benchmark::DoNotOptimize(array);
                return array;
            },
            [](uint8_t*& array) { delete[] array; });
    }
    SetCrossThreadCounters(state, cpu);
}

}  // namespace

BENCHMARK(BM_NewDelete64)->Threads(4);
BENCHMARK(BM_PoolGetDispose64)->Threads(4);
BENCHMARK(BM_NewDeleteCrossThread64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PoolCrossThread64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
