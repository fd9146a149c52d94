#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "engine/core/Log.h"
#include "luabind/BindingState.h"
#include "luabind/LuaRef.h"
#include "luabind/StackGuard.h"

namespace luabind {

// One Lua interpreter: the state, the binding installed in it, the script loader hooks (dofile,
// require) and calls by dotted path. Creating it runs no script; Start runs the binding's
// support scripts through the registered LuaFileLoader. Close (or destruction) marks every
// reference into it dead, disposes the registered loader and closes the state.
class Interpreter {
  public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    lua_State* state() const { return L_; }
    bool IsOpen() const { return L_ != nullptr; }
    std::shared_ptr<InterpreterToken> token() const { return token_; }

    // The support scripts, in the order Start runs them (the value types, the event lists and
    // the per-frame driver). In bundle mode they must be in the Lua bundle too.
    static const std::vector<std::string>& SupportScripts();
    bool Start();
    bool started() const { return started_; }

    void Close();
    // Runs at Close, before the state goes (stepped tasks of coroutines stop here).
    void AddCloseHandler(std::function<void()> handler) { closeHandlers_.push_back(std::move(handler)); }

    // Runs a script read through the loader; a missing script or an error is logged.
    bool DoFile(std::string_view fileName);
    bool DoString(std::string_view code, std::string_view chunkName = "=DoString");

    // Calls the function at a dotted path ("GameMain.main", "_G.sendMsg") with the arguments;
    // results are dropped. A missing function is logged at warning level and nothing is called.
    template <typename... Args>
    bool CallFunction(std::string_view path, Args&&... args) {
        lua_State* L = L_;
        if (L == nullptr) {
            return false;
        }
        StackGuard guard(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
        int base = lua_gettop(L);
        if (!PushFunction(L, path)) {
            lua_settop(L, base - 1);
            return false;
        }
        (luabind::Push(L, std::forward<Args>(args)), ...);
        if (!detail::ProtectedCall(L, base, static_cast<int>(sizeof...(Args)), 0)) {
            return false;
        }
        lua_settop(L, base - 1);
        return true;
    }
    // The same, returning every result (CallFunction(name, object[] args)).
    template <typename... Args>
    CallResult CallFunctionResults(std::string_view path, Args&&... args) {
        return CallWithResults(path, [&]([[maybe_unused]] lua_State* L) {
            (luabind::Push(L, std::forward<Args>(args)), ...);
            return static_cast<int>(sizeof...(Args));
        });
    }
    CallResult CallFunctionValues(std::string_view path, const std::vector<LuaValue>& args);

    // The table at a dotted path, or empty (with a warning) when there is none.
    LuaTable GetLuaTable(std::string_view path);
    // The function at a dotted path, or empty (no message).
    LuaFunction GetFunction(std::string_view path);

    // A full garbage collection cycle.
    void Collect();

  private:
    // Loads a chunk with `load(L)` (a luaL_load* status) and runs it under protection; a load
    // error is logged like a run-time one.
    template <typename Load>
    bool RunChunk(Load&& load) {
        if (L_ == nullptr) {
            return false;
        }
        StackGuard guard(L_);
        lua_rawgeti(L_, LUA_REGISTRYINDEX, tracebackRef_);
        const int base = lua_gettop(L_);
        if (load(L_) != 0) {
            LogLoadError(L_);
            lua_settop(L_, base - 1);
            return false;
        }
        if (!detail::ProtectedCall(L_, base, 0, 0)) {
            return false;
        }
        lua_settop(L_, base - 1);
        return true;
    }
    static void LogLoadError(lua_State* L);

    // Calls the function at `path` with the arguments `push(L)` pushes (it returns their count),
    // under protection, collecting every result.
    template <typename PushArgs>
    CallResult CallWithResults(std::string_view path, PushArgs&& push) {
        CallResult result;
        lua_State* L = L_;
        if (L == nullptr) {
            return result;
        }
        StackGuard guard(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
        int base = lua_gettop(L);
        if (!PushFunction(L, path)) {
            lua_settop(L, base - 1);
            return result;
        }
        const int count = push(L);
        if (detail::ProtectedCall(L, base, count, LUA_MULTRET)) {
            result.ok = true;
            detail::CollectResults(L, base, result);
        }
        return result;
    }
    // Pushes the value at the dotted path; nil when a step is missing (no error).
    void PushPath(lua_State* L, std::string_view path);
    // Pushes the function at path, or logs the missing function and pushes nothing.
    bool PushFunction(lua_State* L, std::string_view path);

    lua_State* L_ = nullptr;
    std::shared_ptr<InterpreterToken> token_;
    int tracebackRef_ = LUA_NOREF;
    bool started_ = false;
    std::vector<std::function<void()>> closeHandlers_;
};

// Reads a script through the registered loader and loads it as a chunk named "@<name>.lua"
// (pushes the chunk, or an error message, and returns the lua_load status). LUA_ERRFILE when
// no loader is registered or the script is missing.
int LoadScript(lua_State* L, std::string_view fileName);

}  // namespace luabind
