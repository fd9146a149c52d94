// The Lua bundle "lua.vexab" with arbitrary bytes, through the player's script loader: the bundle
// opens or is refused, each script is looked up and deciphered or not found, and what comes out
// is handed to the Lua compiler (never run). No crash on any of the three steps.
#include <cstddef>
#include <cstdint>
#include <string>

#include <lua.hpp>

#include "engine/core/Platform.h"
#include "engine/runtime/Runtime.h"
#include "fuzz/FuzzScratch.h"
#include "luabridge/LuaLoader.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto root = tvfuzz::FreshDirectory("data");
    engine::Platform platform = engine::Platform::Current();
    platform.persistentDataPath = root.string();
    engine::Platform::SetCurrent(platform);
    engine::Runtime::Reset();
    RuntimeEnv::Reset();
    AppConst::Reset();
    std::error_code ignored;
    std::filesystem::create_directories(RuntimeEnv::PatchDataPath(), ignored);
    tvfuzz::WriteBytes(RuntimeEnv::PatchDataPath() + TvFramework::LuaLoader::LuaBundleName, data, size);

    TvFramework::LuaLoader loader;
    loader.AddBundle(TvFramework::LuaLoader::LuaBundleName);
    lua_State* L = luaL_newstate();
    for (const char* script : {"GameMain", "LuaBinding/Vector3", "main", "a"}) {
        if (auto bytes = loader.ReadZipFile(script)) {
            if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), script) ==
                0) {
                lua_pop(L, 1);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    lua_close(L);
    loader.UnloadBundle(TvFramework::LuaLoader::LuaBundleName);
    engine::Runtime::Reset();
    return 0;
}
