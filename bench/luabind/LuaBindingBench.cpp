// luabind_bench: run it from anywhere (scripts are read from TV_SOURCE_DIR or the configured
// source tree). Prints Google Benchmark's table, then the ratios the binding is held to:
//   CallFunction("_G.sendMsg", "A", "b")  <= 2x   the raw lookup + push + lua_pcall
//   driver frame, 10,000 behaviours       <= 1.5x a pure-Lua loop calling the same methods
// and, for reference, the cost of one C->Lua call per behaviour.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "luabind/LuaLooper.h"

namespace {

constexpr int kBehaviours = 10000;

std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("TV_SOURCE_DIR");
    return std::string(root != nullptr && *root != '\0' ? root : TV_DEFAULT_SOURCE_DIR) + "/" + relative;
}

// A stand-in for LuaBehaviour: caches the table's Update and registers it with the driver.
class BenchBehaviour final : public engine::Behaviour {
    ENGINE_COMPONENT(BenchBehaviour)
  public:
    luabind::BehaviourCall call;
};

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
        if (!interpreter->Start()) {
            std::fprintf(stderr, "support scripts failed to run\n");
            std::exit(1);
        }
        interpreter->DoString(R"(
            received = 0
            function sendMsg(name, text) received = received + 1 end
            Behaviour = {}
            Behaviour.__index = Behaviour
            function Behaviour:Update() self.ticks = self.ticks + 1 end
            objects = {}
            for i = 1, )" + std::to_string(kBehaviours) +
                              R"( do objects[i] = setmetatable({ ticks = 0 }, Behaviour) end
            function pureLoop()
                local objects = objects
                for i = 1, #objects do objects[i]:Update() end
            end
        )");
        looper = engine::Node::Create("LuaManager")->AddComponent<luabind::LuaLooper>();
        looper->SetInterpreter(*interpreter);
        lua_State* L = interpreter->state();
        lua_getglobal(L, "objects");
        for (int i = 1; i <= kBehaviours; ++i) {
            lua_rawgeti(L, -1, i);
            tables.push_back(luabind::LuaTable::FromStack(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        update = tables.front().GetFunction("Update");
        pureLoop = interpreter->GetFunction("pureLoop");
        for (int i = 0; i < kBehaviours; ++i) {
            auto* behaviour = engine::Node::Create("n" + std::to_string(i))->AddComponent<BenchBehaviour>();
            behaviour->call = looper->AddBehaviourCall(engine::UpdatePhase::Update, update, tables[i]);
        }
        engine::Runtime::Step(1.0 / 60.0);  // Start phase
    }
    ~World() {
        tables.clear();
        update.Reset();
        pureLoop.Reset();
        engine::Runtime::Reset();
        interpreter.reset();
    }
};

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

void BM_DriverFrame(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) {
        engine::Runtime::Step(1.0 / 60.0);
    }
    state.counters["behaviours"] = kBehaviours;
}

void BM_PureLuaLoop(benchmark::State& state) {
    const luabind::LuaFunction& loop = TheWorld().pureLoop;
    for (auto _ : state) {
        loop.Invoke();
    }
}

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

// Keeps each benchmark's time per iteration (ns) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name] =
                    run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1000.0 : 1.0);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& reporter, const char* what, const char* ours, const char* base,
                double limit) {
    auto a = reporter.times.find(ours);
    auto b = reporter.times.find(base);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
        return;
    }
    double ratio = a->second / b->second;
    std::printf("%-44s %10.1f ns vs %10.1f ns   ratio %5.2f (target <= %.1f) %s\n", what, a->second,
                b->second, ratio, limit, ratio <= limit ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "CallFunction(\"_G.sendMsg\") / raw C API", "BM_CallFunctionSendMsg",
               "BM_RawCApiSendMsg", 2.0);
    PrintRatio(reporter, "driver frame / pure-Lua loop (10,000)", "BM_DriverFrame", "BM_PureLuaLoop", 1.5);
    PrintRatio(reporter, "one C->Lua call each / pure-Lua loop", "BM_OneCallPerBehaviour", "BM_PureLuaLoop",
               1e9);
    if (auto found = reporter.times.find("BM_OneCallPerBehaviour"); found != reporter.times.end()) {
        std::printf("%-44s %10.1f ns per behaviour\n", "one C->Lua pcall per behaviour",
                    found->second / kBehaviours);
    }
    if (auto found = reporter.times.find("BM_DriverFrame"); found != reporter.times.end()) {
        std::printf("%-44s %10.1f ns per behaviour\n", "batched driver", found->second / kBehaviours);
    }
    // The dispatch must really have called the behaviours.
    TheWorld().interpreter->DoString("io.write('updates of the first behaviour: ', objects[1].ticks, '\\n')");
    benchmark::Shutdown();
    return 0;
}
