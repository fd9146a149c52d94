#include "luabind/CallGuard.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <time.h>

#include "engine/core/Log.h"

namespace luabind {
namespace {

// The coarse monotonic clock: a few nanoseconds to read against some twenty for the precise one,
// and its few milliseconds of resolution are nothing next to a timeout of seconds. Every call from
// C++ into Lua reads it when the watchdog is on.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    }
};

// Instructions between two looks at the clock: cheap next to the instructions themselves.
constexpr int kCheckEvery = 10000;

std::atomic<int> depthLimit{CallGuard::kDefaultDepthLimit};

double TimeoutFromEnvironment() {
    const char* text = std::getenv("TV_SCRIPT_TIMEOUT");
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    return end != text && *end == '\0' && seconds > 0 ? seconds : 0;
}

std::atomic<double>& Timeout() {
    static std::atomic<double> seconds{TimeoutFromEnvironment()};
    return seconds;
}

struct ThreadCalls {
    int depth = 0;
    Clock::time_point started;  // of the outermost call
    double timeout = 0;         // of the outermost call, fixed when it began
    bool expired = false;
};
thread_local ThreadCalls calls;

// "file:line:" of the function running at the hook, which is level 0 there.
std::string WhereRunning(lua_State* L) {
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar) == 0 || lua_getinfo(L, "Sl", &ar) == 0 || ar.currentline <= 0) {
        return {};
    }
    return engine::Concat(ar.short_src, ":", ar.currentline, ": ");
}

void Watchdog(lua_State* L, lua_Debug*) {
    if (calls.depth == 0 || calls.timeout <= 0) {
        return;
    }
    if (!calls.expired) {
        if (Clock::now() - calls.started < std::chrono::duration<double>(calls.timeout)) {
            return;
        }
        calls.expired = true;
        // From now on every instruction raises, so the stop leaves any pcall at once.
        lua_sethook(L, Watchdog, LUA_MASKCOUNT, 1);
    }
    const std::string message = engine::Concat(
        WhereRunning(L), "script timeout: a call from the engine ran longer than ", calls.timeout, " s");
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
}

// Installs or removes the hook to match the setting; the JIT compiler goes off with it.
void MatchHook(lua_State* L, double timeout) {
    const bool installed = lua_gethook(L) == Watchdog;
    if (timeout > 0 && !installed) {
        luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        lua_sethook(L, Watchdog, LUA_MASKCOUNT, kCheckEvery);
    } else if (timeout <= 0 && installed) {
        lua_sethook(L, nullptr, 0, 0);
        luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    } else if (installed && lua_gethookcount(L) != kCheckEvery) {
        lua_sethook(L, Watchdog, LUA_MASKCOUNT, kCheckEvery);
    }
}

}  // namespace

CallGuard::CallGuard(lua_State* L) {
    if (calls.depth >= depthLimit.load(std::memory_order_relaxed)) {
        return;
    }
    entered_ = true;
    outermost_ = calls.depth == 0;
    ++calls.depth;
    if (outermost_) {
        calls.timeout = ScriptTimeout();
        calls.expired = false;
        if (calls.timeout > 0) {
            calls.started = Clock::now();  // only the watchdog needs it
        }
        MatchHook(L, calls.timeout);
    }
}

CallGuard::~CallGuard() {
    if (!entered_) {
        return;
    }
    --calls.depth;
    if (outermost_) {
        calls.expired = false;
    }
}

void CallGuard::PushRefusal(lua_State* L) {
    const std::string message =
        engine::Concat("calls from C++ into Lua nested deeper than ", DepthLimit(),
                       " levels (does a handler make the engine call it again?); this call was not made");
    luaL_traceback(L, L, message.c_str(), 0);
}

int CallGuard::Depth() {
    return calls.depth;
}

int CallGuard::DepthLimit() {
    return depthLimit.load(std::memory_order_relaxed);
}

void CallGuard::SetDepthLimit(int limit) {
    depthLimit.store(limit > 0 ? limit : kDefaultDepthLimit, std::memory_order_relaxed);
}

double CallGuard::ScriptTimeout() {
    return Timeout().load(std::memory_order_relaxed);
}

void CallGuard::SetScriptTimeout(double seconds) {
    Timeout().store(seconds > 0 ? seconds : 0, std::memory_order_relaxed);
}

}  // namespace luabind
