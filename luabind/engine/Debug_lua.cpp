#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/runtime/PlayerPrefs.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

// Debug.Log(message): whatever the script passes, as tostring would show it.
std::string MessageText(lua_State* L) {
    if (lua_gettop(L) < 1) {
        return std::string();
    }
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    std::string message = text != nullptr ? std::string(text, size) : std::string();
    lua_pop(L, 1);
    return message;
}

// print(...): Lua's own print writes to the process's standard output, which a device throws away
// and which interleaves badly with the engine's log; scripts' prints belong in the log, at info
// level, with the arguments joined by tabs as Lua's print joins them.
int Print(lua_State* L) {
    const int count = lua_gettop(L);
    std::string line;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        if (text == nullptr) {
            return luaL_error(L, "'tostring' must return a string to 'print'");
        }
        if (i > 1) {
            line += '\t';
        }
        line.append(text, size);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    engine::Log::Info(line);
    return 0;
}

template <engine::LogLevel Level>
int LogAt(lua_State* L) {
    engine::Log::Write(Level, MessageText(L));
    return 0;
}

// The tag for the engine's log, so script lines stand apart from the shell's own.
struct Debug {};

}  // namespace

void RegisterDebug(luabind::Registry& registry) {
    luabind::Class<Debug>(registry, "Debug")
        .StaticMethod("Log", static_cast<lua_CFunction>(&LogAt<engine::LogLevel::Info>))
        .StaticMethod("LogWarning", static_cast<lua_CFunction>(&LogAt<engine::LogLevel::Warning>))
        .StaticMethod("LogError", static_cast<lua_CFunction>(&LogAt<engine::LogLevel::Error>));
    lua_pushcfunction(registry.state(), &Print);
    lua_setglobal(registry.state(), "print");
}

void RegisterPlayerPrefs(luabind::Registry& registry) {
    using engine::PlayerPrefs;
    luabind::Class<PlayerPrefs>(registry, "PlayerPrefs")
        .StaticMethod("GetInt",
                      [](std::string key, std::optional<int> fallback) {
                          return PlayerPrefs::GetInt(key, fallback.value_or(0));
                      })
        .StaticMethod("SetInt", [](std::string key, int value) { PlayerPrefs::SetInt(key, value); })
        .StaticMethod("GetFloat",
                      [](std::string key, std::optional<float> fallback) {
                          return PlayerPrefs::GetFloat(key, fallback.value_or(0.0f));
                      })
        .StaticMethod("SetFloat", [](std::string key, float value) { PlayerPrefs::SetFloat(key, value); })
        .StaticMethod("GetString",
                      [](std::string key, std::optional<std::string> fallback) {
                          return PlayerPrefs::GetString(key, fallback.value_or(std::string()));
                      })
        .StaticMethod("SetString",
                      [](std::string key, std::string value) { PlayerPrefs::SetString(key, value); })
        .StaticMethod("HasKey", [](std::string key) { return PlayerPrefs::HasKey(key); })
        .StaticMethod("DeleteKey", [](std::string key) { PlayerPrefs::DeleteKey(key); })
        .StaticMethod("DeleteAll", &PlayerPrefs::DeleteAll)
        .StaticMethod("Save", &PlayerPrefs::Save);
}

}  // namespace luabind
