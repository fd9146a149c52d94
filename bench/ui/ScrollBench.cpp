// ui_scroll_bench: a vertical TvScrollRect flung at 5,000 units per second for 120 frames of the
// real frame loop, over 100 and over 1,000,000 items, each with a Lua changeCallback (the real
// interpreter) rebinding every recycled item; beside them the same number of callback calls made
// alone, so the scroll view's own share of a frame shows. The three run in turn inside every
// iteration, so load on the machine weighs on all of them alike. Counters, per frame in µs: the
// short list, the long list, the callbacks alone; and the item nodes under each content beside
// its pool size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/runtime/Runtime.h"
#include "luabind/LuaBind.h"
#include "luabind/modules/LuaModules.h"
#include "luabridge/ScriptApi.h"
#include "tests/ui/ScrollTestSupport.h"

namespace {

constexpr int kFrames = 120;
constexpr float kFlingSpeed = 5000.0f;
using Clock = std::chrono::steady_clock;

std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("TV_SOURCE_DIR");
    return std::string(root != nullptr && *root != '\0' ? root : TV_DEFAULT_SOURCE_DIR) + "/" + relative;
}

// A script's row binding: what a game's changeCallback does at the least.
constexpr const char* kScript = R"lua(
bound = 0
function OnChange(item, index)
  bound = bound + 1
  lastIndex = index
end
)lua";

// The interpreter bound by the real script API list, and two scroll views with their lists.
struct World {
    std::unique_ptr<luabind::LuaFileLoader> loader;
    std::unique_ptr<luabind::Interpreter> interpreter;
    std::unique_ptr<luabind::Registry> registry;
    luabind::LuaFunction onChange;
    ui_test::ScrollScene shortList;
    ui_test::ScrollScene longList;

    World() {
        engine::Runtime::Reset();
        loader = std::make_unique<luabind::LuaFileLoader>();
        loader->AddSearchPath(SourcePath("luabind/lua"));
        interpreter = std::make_unique<luabind::Interpreter>();
        TvFramework::OpenLibs(interpreter->state());
        registry = std::make_unique<luabind::Registry>(interpreter->state());
        TvFramework::RegisterScriptApi(*registry);
        if (!interpreter->Start() || !interpreter->DoString(kScript, "=bench")) {
            std::abort();
        }
        lua_State* L = interpreter->state();
        lua_getglobal(L, "OnChange");
        onChange = luabind::LuaFunction::FromStack(L, -1);
        lua_pop(L, 1);
        shortList = MakeList(100);
        longList = MakeList(1000000);
        ui_test::RunFrames(2);
    }

    ~World() {
        shortList.scroll->changeCallback = nullptr;
        longList.scroll->changeCallback = nullptr;
        onChange.Reset();
        interpreter.reset();
        engine::Runtime::Reset();
    }

    ui_test::ScrollScene MakeList(int totalCount) {
        ui_test::ScrollScene scene = ui_test::ScrollScene::Build({400, 500}, {400, 0});
        scene.scroll->changeCallback = [function = onChange](engine::Node* item, int index) {
            function.Invoke(item, index);
        };
        scene.MakeList(totalCount);
        return scene;
    }

    int bound() {
        lua_State* L = interpreter->state();
        lua_getglobal(L, "bound");
        const int value = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return value;
    }
};

// One fling of `kFrames` frames; down the list and back up on alternate calls, so every fling
// coasts the same distance. Returns the seconds it took.
double Fling(ui_test::ScrollScene& scene, float& direction) {
    const Clock::time_point start = Clock::now();
    scene.scroll->SetVelocity({0.0f, kFlingSpeed * direction});
    ui_test::RunFrames(kFrames);
    direction = -direction;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FlingSideBySide(benchmark::State& state) {
    World world;
    float shortDirection = 1.0f;
    float longDirection = 1.0f;
    double shortSeconds = 0.0;
    double longSeconds = 0.0;
    double callbackSeconds = 0.0;
    int callbacks = 0;
    engine::Node* item = world.longList.scroll->itemArray()[0].Get();
    for (auto _ : state) {
        shortSeconds += Fling(world.shortList, shortDirection);
        const int before = world.bound();
        longSeconds += Fling(world.longList, longDirection);
        callbacks = world.bound() - before;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < callbacks; ++i) {
            world.longList.scroll->changeCallback(item, i + 1);
        }
        callbackSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["short_frame_us"] = shortSeconds / frames * 1e6;
    state.counters["long_frame_us"] = longSeconds / frames * 1e6;
    state.counters["callbacks_frame_us"] = callbackSeconds / frames * 1e6;
    state.counters["callbacks_per_fling"] = callbacks;
    state.counters["short_nodes"] = world.shortList.content->childCount();
    state.counters["short_pool"] = world.shortList.scroll->itemCount();
    state.counters["long_nodes"] = world.longList.content->childCount();
    state.counters["long_pool"] = world.longList.scroll->itemCount();
}
BENCHMARK(BM_FlingSideBySide)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
