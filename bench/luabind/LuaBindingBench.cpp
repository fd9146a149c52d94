// luabind_bench: run it from anywhere (scripts are read from TV_SOURCE_DIR or the configured
// source tree). compare_luabind.sh prints the ratios the binding is held to:
//   CallFunction("_G.sendMsg", "A", "b")  <= 2x   the raw lookup + push + lua_pcall
//   driver frame, 10,000 behaviours       <= 1.5x a pure-Lua loop over the same cached
//                                                  (function, self) pairs
// and, for reference, the cost of one C->Lua call per behaviour.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "luabind/LuaLooper.h"

namespace {

// Also pasted into the Lua script below, so the objects table and the C++ loops over it have the
// same length.
constexpr int kBehaviours = 10000;

// An unset or empty variable falls back to the configured tree. With TV_SOURCE_DIR set to /src,
// "luabind/lua" becomes /src/luabind/lua.
std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("TV_SOURCE_DIR");
    return std::string(root != nullptr && *root != '\0' ? root : TV_DEFAULT_SOURCE_DIR) + "/" + relative;
}

// A stand-in for LuaBehaviour: caches the table's Update and registers it with the driver.
class BenchBehaviour final : public engine::Behaviour {
    ENGINE_COMPONENT(BenchBehaviour)
  public:
    // Filled in by World's constructor, which does the registering; the class has no Update of its
    // own.
    luabind::BehaviourCall call;
};

// The fixture shared by all the benchmarks: one interpreter, 10,000 Lua objects and a node with a
// registered call for each. The driver, the pure Lua loop and the single calls therefore work on
// the same tables, and their tick counts add up across benchmarks.
struct World {
    std::unique_ptr<luabind::LuaFileLoader> loader;
    std::unique_ptr<luabind::Interpreter> interpreter;
    luabind::LuaLooper* looper = nullptr;
    std::vector<luabind::LuaTable> tables;
    luabind::LuaFunction update;
    luabind::LuaFunction pureLoop;

    World() {
        engine::Runtime::Reset();
        loader = std::make_unique<luabind::LuaFileLoader>();
        loader->AddSearchPath(SourcePath("luabind/lua"));
        interpreter = std::make_unique<luabind::Interpreter>();
        // Every benchmark here needs the interpreter, so a failed start ends the process with
        // status 1.
        if (!interpreter->Start()) {
            std::fprintf(stderr, "support scripts failed to run\n");
            std::exit(1);
        }
        // All objects find Update through the shared metatable, so fns holds the same function
        // 10,000 times. pureLoop copies both lists into locals first, which keeps table and
        // upvalue lookups in the loop low.
        interpreter->DoString(R"(
            received = 0
            function sendMsg(name, text) received = received + 1 end
            Behaviour = {}
            Behaviour.__index = Behaviour
            function Behaviour:Update() self.ticks = self.ticks + 1 end
            objects = {}
            local fns, selves = {}, {}
            for i = 1, )" + std::to_string(kBehaviours) +
                              R"( do
                objects[i] = setmetatable({ ticks = 0 }, Behaviour)
                fns[i], selves[i] = objects[i].Update, objects[i]
            end
            -- The floor: the pairs the driver holds, called in a plain loop.
            function pureLoop()
                local fns, selves = fns, selves
                for i = 1, #fns do fns[i](selves[i]) end
            end
            function ticks() return objects[1].ticks, objects[#objects].ticks end
        )");
        looper = engine::Node::Create("LuaManager")->AddComponent<luabind::LuaLooper>();
        looper->SetInterpreter(*interpreter);
        lua_State* L = interpreter->state();
        lua_getglobal(L, "objects");
        // Lua counts from 1 and the vector from 0, so tables[0] holds objects[1]. Each pass pops
        // the element it pushed, keeping "objects" on top for the next; the pop after the loop
        // removes that too.
        for (int i = 1; i <= kBehaviours; ++i) {
            lua_rawgeti(L, -1, i);
            tables.push_back(luabind::LuaTable::FromStack(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // Any table would do, since they all inherit the one Update.
        update = tables.front().GetFunction("Update");
        pureLoop = interpreter->GetFunction("pureLoop");
        for (int i = 0; i < kBehaviours; ++i) {
            auto* behaviour = engine::Node::Create("n" + std::to_string(i))->AddComponent<BenchBehaviour>();
            behaviour->call = looper->AddBehaviourCall(engine::UpdatePhase::Update, update, tables[i]);
        }
        engine::Runtime::Step(1.0 / 60.0);  // Start phase
    }
    // The order matters: the Lua references go first, then the runtime with the looper that was
    // given the interpreter, and the interpreter last. Left to the members' own destruction,
    // nothing would reset the runtime before the interpreter went.
    ~World() {
        tables.clear();
        update.Reset();
        pureLoop.Reset();
        engine::Runtime::Reset();
        interpreter.reset();
    }
};

// Built on the first call and kept until the program exits. Each benchmark calls it before its
// timed loop, so the setup is not measured.
World& TheWorld() {
    static World world;
    return world;
}

void BM_CallFunctionSendMsg(benchmark::State& state) {
    luabind::Interpreter& interpreter = *TheWorld().interpreter;
    for (auto _ : state) {
        interpreter.CallFunction("_G.sendMsg", "A", "b");
    }
}

// The floor for BM_CallFunctionSendMsg: the same function and arguments. A successful call
// consumes everything pushed, while a failed one leaves an error message, which is popped so the
// stack does not grow.
void BM_RawCApiSendMsg(benchmark::State& state) {
    lua_State* L = TheWorld().interpreter->state();
    for (auto _ : state) {
        lua_getglobal(L, "sendMsg");
        lua_pushstring(L, "A");
        lua_pushstring(L, "b");
        if (lua_pcall(L, 2, 0, 0) != 0) {
            lua_pop(L, 1);
        }
    }
}

// Update calls the first and the last behaviour received so far.
std::pair<double, double> Ticks() {
    luabind::CallResult result = TheWorld().interpreter->CallFunctionResults("ticks");
    // The checks run left to right: the size is tested before indexing and the pointers before
    // they are dereferenced below. A failed call yields zeros, so it shows up as a counter that is
    // not 1.
    if (!result.ok || result.values.size() < 2 || result.values[0].AsNumber() == nullptr ||
        result.values[1].AsNumber() == nullptr) {
        return {0.0, 0.0};
    }
    return {*result.values[0].AsNumber(), *result.values[1].AsNumber()};
}

void BM_DriverFrame(benchmark::State& state) {
    TheWorld();
    const auto before = Ticks();
    for (auto _ : state) {
        engine::Runtime::Step(1.0 / 60.0);
    }
    // 1 each when every frame really reached both ends of the list.
    const auto after = Ticks();
    const double frames = static_cast<double>(state.iterations());
    // A difference is used because the ticks also include calls from setup and other benchmarks.
    // If 500 frames raise the count by 500, the result is 1.
    state.counters["first_updates_per_frame"] = (after.first - before.first) / frames;
    state.counters["last_updates_per_frame"] = (after.second - before.second) / frames;
}

// Enters Lua once per iteration; the 10,000 Update calls then stay inside Lua.
void BM_PureLuaLoop(benchmark::State& state) {
    const luabind::LuaFunction& loop = TheWorld().pureLoop;
    for (auto _ : state) {
        loop.Invoke();
    }
}

// Crosses from C++ into Lua 10,000 times per iteration, passing each table as self, so the gap to
// BM_PureLuaLoop is mainly the cost of those crossings.
void BM_OneCallPerBehaviour(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) {
        for (const luabind::LuaTable& table : world.tables) {
            world.update.Invoke(table);
        }
    }
}

BENCHMARK(BM_CallFunctionSendMsg);
BENCHMARK(BM_RawCApiSendMsg);
BENCHMARK(BM_DriverFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PureLuaLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCallPerBehaviour)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
