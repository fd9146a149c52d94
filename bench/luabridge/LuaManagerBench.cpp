// luamanager_bench: the runtime manager and LuaBehaviour on the real engine frame, side by side
// with their baselines in one run (compare_luamanager.sh prints the figures and ratios):
//   engine frame, 10,000 LuaBehaviours with Update   against a pure-Lua loop over the same
//                                                     10,000 cached (function, self) pairs
//   one C->Lua call per behaviour (what the batching avoids)
//   2,000 enciphered ~3 KB scripts loaded from the Lua bundle the way require loads them (read,
//   decipher, compile) against compiling the same plain sources from memory; and read +
//   decipher alone against deciphering alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "luabind/Interpreter.h"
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
-- The floor: the (function, self) pairs looked up once, as the driver holds them, and called in
-- a plain loop with nothing between the calls.
local fns, selves = {}, {}
function MakeObjects(n)
  for i = 1, n do
    objects[i] = setmetatable({ ticks = 0 }, Behaviour)
    fns[i], selves[i] = objects[i].Update, objects[i]
  end
end
-- Update calls seen by the first and the last object: the frame counts both.
function ticks() return objects[1].ticks, objects[#objects].ticks end
function pureLoop()
  local fns, selves = fns, selves
  for i = 1, #fns do fns[i](selves[i]) end
end
)lua";

struct World {
    std::filesystem::path root;
    TvFramework::LuaManager* manager = nullptr;
    std::vector<TvFramework::LuaBehaviour*> behaviours;
    luabind::LuaFunction pureLoop;
    std::vector<std::vector<std::uint8_t>> enciphered;
    std::vector<std::string> plain;
    // Loading and compiling run in an interpreter of their own: in the manager's, the collector
    // would also walk the 10,000 behaviours' tables, a cost of that heap and not of the loads.
    lua_State* scratch = luaL_newstate();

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
                plain.push_back(source);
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
        lua_close(scratch);
        pureLoop.Reset();
        engine::Runtime::Reset();
        std::filesystem::remove_all(root);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Update calls the first and the last behaviour received so far.
std::pair<double, double> Ticks() {
    luabind::CallResult result = TheWorld().manager->CallFunction("ticks", {});
    if (!result.ok || result.values.size() < 2 || result.values[0].AsNumber() == nullptr ||
        result.values[1].AsNumber() == nullptr) {
        return {0.0, 0.0};
    }
    return {*result.values[0].AsNumber(), *result.values[1].AsNumber()};
}

void BM_EngineFrame10kBehaviours(benchmark::State& state) {
    TheWorld();
    const auto before = Ticks();
    for (auto _ : state) {
        engine::Runtime::Step(1.0 / 60.0);
    }
    // 1 each when every frame really reached both ends of the list.
    const auto after = Ticks();
    const double frames = static_cast<double>(state.iterations());
    state.counters["first_updates_per_frame"] = (after.first - before.first) / frames;
    state.counters["last_updates_per_frame"] = (after.second - before.second) / frames;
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

// What require does before running a module: the loader reads and deciphers it, Lua compiles it.
void BM_LoadBundleScripts2000(benchmark::State& state) {
    lua_State* L = TheWorld().scratch;
    lua_gc(L, LUA_GCCOLLECT, 0);
    int failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < kScripts; ++i) {
            failures += luabind::LoadScript(L, ScriptPath(i)) != 0 ? 1 : 0;
            lua_pop(L, 1);
        }
    }
    if (failures > 0) {
        state.SkipWithError("a script did not load from the bundle");
    }
    state.SetItemsProcessed(state.iterations() * kScripts);
}

// The floor of any loader: compiling the plain sources already in memory.
void BM_CompileOnly2000(benchmark::State& state) {
    World& world = TheWorld();
    lua_State* L = world.scratch;
    lua_gc(L, LUA_GCCOLLECT, 0);
    int failures = 0;
    for (auto _ : state) {
        for (const std::string& source : world.plain) {
            failures += luaL_loadbuffer(L, source.data(), source.size(), "=module") != 0 ? 1 : 0;
            lua_pop(L, 1);
        }
    }
    if (failures > 0) {
        state.SkipWithError("a script did not compile");
    }
    state.SetItemsProcessed(state.iterations() * kScripts);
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
BENCHMARK(BM_LoadBundleScripts2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileOnly2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBundleScripts2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptOnly2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Removing the behaviours one by one is what unloading a big scene does to the driver. On
    // stderr, so that a JSON report on stdout stays whole.
    const auto begin = std::chrono::steady_clock::now();
    for (TvFramework::LuaBehaviour* behaviour : TheWorld().behaviours) {
        engine::Object::DestroyImmediate(behaviour->node());
    }
    TheWorld().behaviours.clear();
    const double teardown =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::fprintf(stderr, "destroying the 10,000 nodes one by one: %.1f ms\n", teardown);
    benchmark::Shutdown();
    return 0;
}
