// luamanager_bench: the runtime manager and LuaBehaviour on the real engine frame, side by side
// with their baselines in one run. Prints Google Benchmark's table, then:
//   engine frame, 10,000 LuaBehaviours with Update   <= 1.5x a pure-Lua loop calling the same
//                                                            10,000 methods
//   one C->Lua call per behaviour (what the batching avoids), per call
//   2,000 enciphered scripts read from the Lua bundle: scripts per second and the share of
//   XXT.Decrypt in it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaLoader.h"
#include "luabridge/LuaManager.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"
#include "shell/XXT.h"

namespace {

constexpr int kBehaviours = 10000;
constexpr int kScripts = 2000;

std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("TV_SOURCE_DIR");
    return std::string(root != nullptr && *root != '\0' ? root : TV_DEFAULT_SOURCE_DIR) + "/" + relative;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScriptPath(int i) {
    return "game/module" + std::to_string(i);
}

// A script of about 3 KB, the size of a typical game module.
std::string ScriptSource(int i) {
    std::string source = "local M = {}\n";
    for (int f = 0; source.size() < 3000; ++f) {
        source += "function M.f" + std::to_string(f) +
                  "(a, b)\n  local t = { a = a, b = b, n = " + std::to_string(i) +
                  " }\n  return t.a + t.b * t.n\nend\n";
    }
    return source + "return M\n";
}

constexpr const char* kGameMain = R"lua(
GameMain = {}
function GameMain.main() end
Behaviour = {}
Behaviour.__index = Behaviour
function Behaviour:Update() self.ticks = self.ticks + 1 end
objects = {}
function MakeObjects(n) for i = 1, n do objects[i] = setmetatable({ ticks = 0 }, Behaviour) end end
function firstTicks() return objects[1].ticks end
function pureLoop()
  local objects = objects
  for i = 1, #objects do objects[i]:Update() end
end
)lua";

struct World {
    std::filesystem::path root;
    TvFramework::LuaManager* manager = nullptr;
    std::vector<TvFramework::LuaBehaviour*> behaviours;
    luabind::LuaFunction pureLoop;
    std::vector<std::vector<std::uint8_t>> enciphered;

    World() {
        root = std::filesystem::temp_directory_path() / "luamanager-bench";
        std::filesystem::remove_all(root);
        engine::Platform platform;
        platform.persistentDataPath = root.string();
        platform.dataPath = (root / "app").string();
        platform.streamingAssetsPath = (root / "app" / "StreamingAssets").string();
        engine::Platform::SetCurrent(platform);
        RuntimeEnv::Reset();
        AppConst::Reset();
        engine::Runtime::Reset();
        WriteBundle();

        TvFramework::LuaBehaviour::initialize = true;
        manager = engine::Node::Create("Main")->AddComponent<TvFramework::LuaManager>();
        manager->InitStart();
        manager->CallFunction("MakeObjects", kBehaviours);
        luabind::LuaTable objects = manager->GetLuaTable("objects");
        lua_State* L = manager->lua->state();
        for (int i = 1; i <= kBehaviours; ++i) {
            objects.Push(L);
            lua_rawgeti(L, -1, i);
            luabind::LuaTable table = luabind::LuaTable::FromStack(L, -1);
            lua_pop(L, 2);
            auto* behaviour =
                engine::Node::Create("n" + std::to_string(i))->AddComponent<TvFramework::LuaBehaviour>();
            behaviour->OnInit(table);
            behaviours.push_back(behaviour);
        }
        pureLoop = manager->lua->GetFunction("pureLoop");
        engine::Runtime::Step(1.0 / 60.0);  // the Start phase binds the per-frame calls
    }

    void WriteBundle() {
        const std::string dir = RuntimeEnv::PatchDataPath();
        std::filesystem::create_directories(dir);
        engine::AssetBundleWriter writer("lua.vexab");
        auto add = [&](const std::string& path, const std::string& source, bool keep) {
            std::vector<std::uint8_t> bytes =
                XXT::Encrypt(std::vector<std::uint8_t>(source.begin(), source.end()));
            writer.AddBytes(TvFramework::LuaLoader::ScriptAssetName(path), bytes);
            if (keep) {
                enciphered.push_back(std::move(bytes));
            }
        };
        for (const std::string& support : luabind::Interpreter::SupportScripts()) {
            add(support, ReadText(SourcePath("luabind/lua/" + support)), false);
        }
        add("GameMain", kGameMain, false);
        for (int i = 0; i < kScripts; ++i) {
            add(ScriptPath(i), ScriptSource(i), true);
        }
        std::string error;
        if (!writer.WriteToFile(dir + "lua.vexab", error)) {
            std::fprintf(stderr, "cannot write the Lua bundle: %s\n", error.c_str());
            std::exit(1);
        }
    }

    ~World() {
        pureLoop.Reset();
        engine::Runtime::Reset();
        std::filesystem::remove_all(root);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_EngineFrame10kBehaviours(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) {
        engine::Runtime::Step(1.0 / 60.0);
    }
}

void BM_PureLuaLoop10k(benchmark::State& state) {
    const luabind::LuaFunction& loop = TheWorld().pureLoop;
    for (auto _ : state) {
        loop.Invoke();
    }
}

void BM_OneCallPerBehaviour10k(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) {
        for (TvFramework::LuaBehaviour* behaviour : world.behaviours) {
            behaviour->updateFun.Invoke(behaviour->luaTableObject);
        }
    }
}

void BM_ReadBundleScripts2000(benchmark::State& state) {
    World& world = TheWorld();
    TvFramework::LuaLoader& loader = *world.manager->loader;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kScripts; ++i) {
            auto script = loader.ReadFile(ScriptPath(i));
            bytes += script ? script->size() : 0;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kScripts);
}

void BM_DecryptOnly2000(benchmark::State& state) {
    World& world = TheWorld();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& script : world.enciphered) {
            auto plain = XXT::Decrypt(script);
            bytes += plain ? plain->size() : 0;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kScripts);
}

BENCHMARK(BM_EngineFrame10kBehaviours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PureLuaLoop10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCallPerBehaviour10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBundleScripts2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptOnly2000)->Unit(benchmark::kMillisecond);

class TimesReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // Nanoseconds per iteration whatever the display unit.
                times[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Get(const char* name) const {
        auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The frame loop logs nothing here; keep the table readable should something fail.
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double frame = reporter.Get("BM_EngineFrame10kBehaviours");
    const double pure = reporter.Get("BM_PureLuaLoop10k");
    const double perCall = reporter.Get("BM_OneCallPerBehaviour10k");
    const double read = reporter.Get("BM_ReadBundleScripts2000");
    const double decrypt = reporter.Get("BM_DecryptOnly2000");
    std::printf("\n");
    if (frame > 0 && pure > 0) {
        const double ratio = frame / pure;
        std::printf("%-52s %9.1f us vs %9.1f us  ratio %5.2f (target <= 1.5) %s\n",
                    "engine frame, 10,000 LuaBehaviours / pure-Lua loop", frame / 1e3, pure / 1e3, ratio,
                    ratio <= 1.5 ? "ok" : "OVER");
        std::printf("%-52s %9.1f ns per behaviour\n", "batched dispatch (whole frame)", frame / kBehaviours);
    }
    if (perCall > 0) {
        std::printf("%-52s %9.1f ns per behaviour (%.1fx the pure-Lua loop)\n",
                    "one C->Lua protected call each", perCall / kBehaviours, pure > 0 ? perCall / pure : 0.0);
    }
    if (read > 0) {
        std::printf("%-52s %9.0f scripts/s\n", "Lua bundle reads (2,000 enciphered, ~3 KB)",
                    kScripts / (read / 1e9));
        if (decrypt > 0) {
            std::printf("%-52s %9.1f %%\n", "share of XXT.Decrypt in a read", 100.0 * decrypt / read);
        }
    }
    // Proof that the frames really dispatched: the first object counted its Update calls.
    luabind::CallResult ticks = TheWorld().manager->CallFunction("firstTicks", {});
    if (ticks.ok && !ticks.values.empty() && ticks.values[0].AsNumber() != nullptr) {
        std::printf("%-52s %9.0f\n", "Update calls seen by objects[1]", *ticks.values[0].AsNumber());
    }
    // Removing the behaviours one by one is what unloading a big scene does to the driver.
    const auto begin = std::chrono::steady_clock::now();
    for (TvFramework::LuaBehaviour* behaviour : TheWorld().behaviours) {
        engine::Object::DestroyImmediate(behaviour->node());
    }
    TheWorld().behaviours.clear();
    const double teardown =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%-52s %9.1f ms\n", "destroying the 10,000 nodes one by one", teardown);
    benchmark::Shutdown();
    return 0;
}
