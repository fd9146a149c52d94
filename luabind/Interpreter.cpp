/*
 * Owns a Lua state from creation to close and routes script loading through the registered
 * LuaFileLoader. The constructor prepares the state and replaces the standard file hooks, Start
 * runs the support scripts, and Close tears everything down in a fixed order. require, dofile,
 * loadfile and DoFile all meet in LoadScript, which leaves either a compiled chunk or an error
 * message on the stack. Lookups by dotted path go through PushPath, which leaves one value, nil
 * when a step fails.
 */
#include "luabind/Interpreter.h"

#include "luabind/Barrier.h"
#include "luabind/LuaFileLoader.h"
#include "luabind/ValueTypes.h"
#include "luabind/modules/LuaState.h"

namespace luabind {
namespace {

// The leading "@" tells Lua that the chunk name is a file name, so messages show it as a path.
std::string ChunkName(std::string_view fileName) {
    return "@" + StripLuaExtension(fileName) + ".lua";
}

// package.loaders entry: finds modules through the registered loader.
int SearchLoader(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    // A module name has its dots turned into slashes, "ui.menu" into "ui/menu", while a name
    // ending in ".lua" is taken as a path already.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".lua") != 0) {
        for (char& c : name) {
            if (c == '.') {
                c = '/';
            }
        }
    }
    int status = LoadScript(L, name);
    if (status == 0) {
        return 1;
    }
    // require collects a string returned by a searcher into its own message and goes on to the
    // next one, so a missing file must not raise.
    if (status == LUA_ERRFILE) {
        lua_pop(L, 1);
        lua_pushfstring(L, "\n\tno script '%s' through the script loader", name.c_str());
        return 1;
    }
    return lua_error(L);  // a syntax error: report it rather than trying the next searcher
}

// dofile(name) through the loader.
int DoFileThroughLoader(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // Dropping extra arguments leaves only the name below the chunk, so the results are everything
    // above slot 1.
    lua_settop(L, 1);
    if (LoadScript(L, name) != 0) {
        return lua_error(L);
    }
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// loadfile(name) through the loader: the chunk, or nil and the reason.
int LoadFileThroughLoader(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (LoadScript(L, name) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

void InstallLoaderHooks(lua_State* L) {
    StackGuard guard(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        // Shift the searchers after the preload one up by one and put ours second.
        int count = static_cast<int>(lua_objlen(L, -1));
        // Runs from the top down so that no searcher is overwritten before it is moved: with 4
        // entries, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
        for (int i = count; i >= 2; --i) {
            lua_rawgeti(L, -1, i);
            lua_rawseti(L, -2, i + 1);
        }
        lua_pushcfunction(L, Barrier<SearchLoader>);
        lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 2);
    lua_pushcfunction(L, Barrier<DoFileThroughLoader>);
    lua_setglobal(L, "dofile");
    lua_pushcfunction(L, Barrier<LoadFileThroughLoader>);
    lua_setglobal(L, "loadfile");
}

int IndexProtected(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

}  // namespace

// Pushes exactly one value in each case. LUA_ERRFILE means the script could not be read, and
// SearchLoader relies on that to tell a missing file from a syntax error.
int LoadScript(lua_State* L, std::string_view fileName) {
    LuaFileLoader* loader = LuaFileLoader::Instance();
    if (loader == nullptr) {
        lua_pushfstring(L, "cannot open %s: no script loader is registered", std::string(fileName).c_str());
        return LUA_ERRFILE;
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string failure;
    try {
        bytes = loader->ReadFile(std::string(fileName));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!bytes) {
        lua_pushfstring(L, "cannot open %s%s%s", std::string(fileName).c_str(), failure.empty() ? "" : ": ",
                        failure.c_str());
        return LUA_ERRFILE;
    }
    const std::string chunk = ChunkName(fileName);
    return luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunk.c_str());
}

Interpreter::Interpreter() : L_(TvFramework::NewLuaState()) {
    if (L_ == nullptr) {
        // Without a state the token is still created, marked dead, so its holders can test it
        // without a null check.
        token_ = std::make_shared<InterpreterToken>();
        token_->alive = false;
        return;
    }
    BindingState& state = BindingState::Get(L_);
    token_ = state.token();
    state.PushTraceback(L_);
    tracebackRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    InstallLoaderHooks(L_);
}

Interpreter::~Interpreter() {
    Close();
}

const std::vector<std::string>& Interpreter::SupportScripts() {
    static const std::vector<std::string> scripts = {
        "LuaBinding/Vector2.lua",    "LuaBinding/Vector3.lua", "LuaBinding/Vector4.lua",
        "LuaBinding/Quaternion.lua", "LuaBinding/Color.lua",   "LuaBinding/Event.lua",
        "LuaBinding/Looper.lua",
    };
    return scripts;
}

bool Interpreter::Start() {
    if (L_ == nullptr) {
        return false;
    }
    bool ok = true;
    for (const std::string& script : SupportScripts()) {
        // DoFile stands on the left of && so that the remaining scripts still run after one fails.
        ok = DoFile(script) && ok;
    }
    BindValueTypeMetatables(L_);
    started_ = true;
    return ok;
}

void Interpreter::Close() {
    if (L_ == nullptr) {
        return;
    }
    // The handlers run while the state is still open. Moving them out first keeps the loop
    // unaffected if one of them changes the list.
    auto handlers = std::move(closeHandlers_);
    for (auto& handler : handlers) {
        handler();
    }
    // Cleared before lua_close, which runs the remaining finalizers, so code that checks the token
    // then already sees a dead interpreter.
    token_->alive = false;
    if (LuaFileLoader* loader = LuaFileLoader::Instance()) {
        loader->Dispose();
    }
    lua_close(L_);
    L_ = nullptr;
    started_ = false;
}

void Interpreter::LogLoadError(lua_State* L) {
    engine::Log::Error(engine::Concat("Lua error: ", lua_tostring(L, -1)));
}

bool Interpreter::DoFile(std::string_view fileName) {
    return RunChunk([&](lua_State* L) { return LoadScript(L, fileName); });
}

bool Interpreter::DoString(std::string_view code, std::string_view chunkName) {
    // luaL_loadbuffer needs a terminated name, which a string_view does not promise; the code
    // itself is passed with its length.
    const std::string name(chunkName);
    return RunChunk([&](lua_State* L) { return luaL_loadbuffer(L, code.data(), code.size(), name.c_str()); });
}

namespace {

// table[key] for the table at `table` and the key on top (replaced by the value). Raw access
// first, so a strict-mode metatable on _G cannot raise; a table with a metatable gets an
// ordinary lookup under protection when the raw one misses (an __index that raises reads nil).
void IndexStep(lua_State* L, int table) {
    // lua_rawget replaces the key it uses, so a copy keeps the original for the second lookup. The
    // index in table must be absolute or a pseudo-index, because the stack grows here.
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    if (!lua_isnil(L, -1) || lua_getmetatable(L, table) == 0) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 2);  // metatable, nil: the key is on top again
    lua_pushcfunction(L, IndexProtected);
    lua_pushvalue(L, table);
    lua_pushvalue(L, -3);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_remove(L, -2);
}

}  // namespace

void Interpreter::PushPath(lua_State* L, std::string_view path) {
    // "_G.x" is the global x: the globals table itself, with no lookup of the name "_G".
    constexpr std::string_view kGlobals = "_G.";
    if (path.substr(0, kGlobals.size()) == kGlobals) {
        path.remove_prefix(kGlobals.size());
    }
    size_t dot = path.find('.');
    std::string_view step = path.substr(0, dot);
    lua_pushlstring(L, step.data(), step.size());
    IndexStep(L, LUA_GLOBALSINDEX);
    while (dot != std::string_view::npos) {
        path.remove_prefix(dot + 1);
        // A step through anything but a table, userdata included, ends the walk with nil instead
        // of raising.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        dot = path.find('.');
        step = path.substr(0, dot);
        lua_pushlstring(L, step.data(), step.size());
        // The key is on top, so the parent table is just below it. Removing the parent afterwards
        // keeps one value on the stack: "a.b.c" holds a, then b, then c.
        IndexStep(L, lua_gettop(L) - 1);
        lua_remove(L, -2);
    }
}

// On true the function stays on the stack for the caller; on false nothing is left. A table with
// __call does not count as a function.
bool Interpreter::PushFunction(lua_State* L, std::string_view path) {
    PushPath(L, path);
    if (lua_isfunction(L, -1)) {
        return true;
    }
    lua_pop(L, 1);
    engine::Log::Warning(engine::Concat("Lua: function '", path, "' does not exist"));
    return false;
}

CallResult Interpreter::CallFunctionValues(std::string_view path, const std::vector<LuaValue>& args) {
    return CallWithResults(path, [&](lua_State* L) {
        for (const LuaValue& arg : args) {
            arg.Push(L);
        }
        return static_cast<int>(args.size());
    });
}

LuaTable Interpreter::GetLuaTable(std::string_view path) {
    if (L_ == nullptr) {
        return {};
    }
    StackGuard guard(L_);
    PushPath(L_, path);
    LuaTable table = LuaTable::FromStack(L_, -1);
    lua_pop(L_, 1);
    if (table.IsEmpty()) {
        engine::Log::Warning(engine::Concat("Lua: table '", path, "' does not exist"));
    }
    return table;
}

// Unlike GetLuaTable, this logs no warning when the path leads to nothing.
LuaFunction Interpreter::GetFunction(std::string_view path) {
    if (L_ == nullptr) {
        return {};
    }
    StackGuard guard(L_);
    PushPath(L_, path);
    LuaFunction function = LuaFunction::FromStack(L_, -1);
    lua_pop(L_, 1);
    return function;
}

void Interpreter::Collect() {
    if (L_ != nullptr) {
        lua_gc(L_, LUA_GCCOLLECT, 0);
    }
}

}  // namespace luabind
