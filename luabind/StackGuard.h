#pragma once

#include <cassert>

#include <lua.hpp>

namespace luabind {

// Checks, in debug builds, that a piece of C++ leaves the Lua stack as it promised. Two forms,
// because a Lua error raised inside a C function unwinds through it and no destructor may
// complain about that:
//
//   StackGuard   for C++ that calls into Lua under protection (nothing unwinds through it):
//                the destructor asserts that the stack changed by exactly `expectedChange`.
//   ResultGuard  for C functions the binding installs: `return guard.Return(n);` asserts that
//                exactly n results sit above the arguments, and nothing is checked on a Lua error.
class StackGuard {
  public:
    explicit StackGuard(lua_State* L, int expectedChange = 0)
#ifndef NDEBUG
        : L_(L),
          expected_(lua_gettop(L) + expectedChange)
#endif
    {
        (void)L;
        (void)expectedChange;
    }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    ~StackGuard() {
#ifndef NDEBUG
        assert(lua_gettop(L_) == expected_ && "Lua stack unbalanced");
#endif
    }

  private:
#ifndef NDEBUG
    lua_State* L_;
    int expected_;
#endif
};

class ResultGuard {
  public:
    explicit ResultGuard(lua_State* L)
#ifndef NDEBUG
        : L_(L),
          base_(lua_gettop(L))
#endif
    {
        (void)L;
    }
    int Return(int results) const {
#ifndef NDEBUG
        assert(lua_gettop(L_) == base_ + results && "C function left a wrong number of results");
#endif
        return results;
    }

  private:
#ifndef NDEBUG
    lua_State* L_;
    int base_;
#endif
};

}  // namespace luabind
