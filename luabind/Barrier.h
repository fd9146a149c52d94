#pragma once

#include <exception>
#include <string>
#include <utility>

#include <lua.hpp>

namespace luabind {

// Raises a Lua error with `message`, prefixed with the script position of the caller.
[[noreturn]] void RaiseError(lua_State* L, const std::string& message);

// The exception barrier. LuaJIT turns a C++ exception escaping a C function into the bare
// message "C++ exception", so every C function the binding installs runs its body through
// here: the exception's text is copied out, the catch block is left, and only then is the Lua
// error raised (raising inside the catch would unwind through a live exception object). Lua's
// own errors are not std::exceptions and pass through untouched.
template <typename Body>
int Protect(lua_State* L, Body&& body) {
    std::string message;
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& error) {
        message = error.what();
        if (message.empty()) {
            message = "C++ exception";
        }
    }
    RaiseError(L, message);
}

// Wraps a plain C function in the barrier: lua_pushcfunction(L, Barrier<MyFunction>).
template <lua_CFunction F>
int Barrier(lua_State* L) {
    return Protect(L, [L] { return F(L); });
}

}  // namespace luabind
