#include "bench/engine/BaselineObjects.h"
#include "engine/scene/Behaviour.h"

#include <cstddef>

namespace bench {

namespace {

// As big as a behaviour with no fields of its own, so a walk over them touches as much memory as
// the engine's walk over its components.
struct EmptyUpdatable final : Updatable {
    void Update() override {}
    std::byte state[sizeof(engine::Behaviour) - sizeof(Updatable)];
};

struct CountingUpdatable final : Updatable {
    void Update() override { ++count; }
    int count = 0;
    std::byte state[sizeof(engine::Behaviour) - sizeof(Updatable) - sizeof(int)];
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

std::unique_ptr<Updatable> MakeCountingUpdatable() {
    return std::make_unique<CountingUpdatable>();
}

std::unique_ptr<Callback> MakeCountingCallback(int* counter) {
    return std::make_unique<CountingCallback>(counter);
}

}  // namespace bench
