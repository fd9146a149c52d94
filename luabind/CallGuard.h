#pragma once

#include <string>

#include <lua.hpp>

namespace luabind {

// Wraps every call from C++ into Lua (protected calls and coroutine resumes) and guards it two
// ways.
//
// Nesting. A script handler that makes the engine call it again (an event it dispatches to
// itself, AddLuaScript inside Awake) nests C++ and Lua frames on the one C stack until the
// thread overflows it. The calls are counted per thread, and one past the limit is refused with
// a Lua error instead of being made. The default leaves ample room on an 8 MB main-thread stack,
// also in sanitizer builds whose frames are several times larger.
//
// Time. With a script timeout set, a callback from the engine that runs longer is stopped with a
// Lua error naming the script and line it had reached: an instruction-count hook looks at the
// clock every few thousand instructions, and once the time is up it raises on every instruction,
// so a pcall inside the script cannot swallow the stop. The JIT compiler does not run hooks in
// compiled code, so an interpreter with the watchdog on runs without it: the watchdog is for
// tests and development (tvshell --script-timeout), off by default.
class CallGuard {
  public:
    static constexpr int kDefaultDepthLimit = 200;

    explicit CallGuard(lua_State* L);
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

    // False when the call must not be made: the nesting limit is reached.
    bool entered() const { return entered_; }
    // Pushes the Lua error of a refused call: the limit, and the traceback of the calls that led
    // there.
    static void PushRefusal(lua_State* L);

    // Calls from C++ into Lua running on this thread now.
    static int Depth();
    static int DepthLimit();
    static void SetDepthLimit(int limit);

    // Seconds a call from the engine may run; 0 turns the watchdog off. The default is the
    // environment's TV_SCRIPT_TIMEOUT when set (the test suite sets it), otherwise 0.
    static double ScriptTimeout();
    static void SetScriptTimeout(double seconds);

  private:
    bool entered_ = false;
    bool outermost_ = false;
};

}  // namespace luabind
