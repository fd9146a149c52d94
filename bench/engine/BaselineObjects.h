#pragma once

#include <memory>

// Plain C++ stand-ins for what the engine does per frame. Defined in their own translation unit so
// the compiler can no more see through the virtual calls than it can through the engine's.
namespace bench {

struct Updatable {
    virtual ~Updatable() = default;
    virtual void Update() = 0;
};

struct Callback {
    virtual ~Callback() = default;
    virtual void Run() = 0;
};

// As big as an engine behaviour; the first does nothing, the second adds one to a field of its own.
std::unique_ptr<Updatable> MakeEmptyUpdatable();
std::unique_ptr<Updatable> MakeCountingUpdatable();
std::unique_ptr<Callback> MakeCountingCallback(int* counter);

}  // namespace bench
