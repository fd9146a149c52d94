#include "bench/engine/BaselineObjects.h"

namespace bench {

namespace {

struct EmptyUpdatable final : Updatable {
    void Update() override {}
};

struct CountingCallback final : Callback {
    explicit CountingCallback(int* target) : counter(target) {}
    void Run() override { ++*counter; }
    int* counter;
};

}  // namespace

std::unique_ptr<Updatable> MakeEmptyUpdatable() {
    return std::make_unique<EmptyUpdatable>();
}

std::unique_ptr<Callback> MakeCountingCallback(int* counter) {
    return std::make_unique<CountingCallback>(counter);
}

}  // namespace bench
