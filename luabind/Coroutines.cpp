/*
 * Runs Lua coroutines as engine tasks. coroutine.start moves a function and its arguments to a new
 * Lua thread, enters that thread in the shared CoroutineHost table and starts RunCoroutine, which
 * resumes the thread, reads what it yielded and awaits the matching engine wait before resuming
 * again. The waiting functions do no waiting themselves: YieldFor only yields a marker, a kind and
 * a value for RunCoroutine to interpret. The table entry must exist before the first resume and
 * goes away with the task's frame.
 */
#include "luabind/Coroutines.h"

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "luabind/Barrier.h"
#include "luabind/CallGuard.h"
#include "luabind/Interpreter.h"
#include "luabind/LuaRef.h"

namespace luabind {
namespace {

enum class Wait : int { Frame = 1, Seconds, FixedUpdate, EndOfFrame, Operation };

// Marks a yield as one of ours (a plain coroutine.yield() carries no marker).
const char kWaitMarker = 0;

// The handle stays default-constructed during the first run, because StartTask has not returned
// yet. A stop asked for in that window is kept in stopRequested and carried out by Start.
struct Running {
    engine::TaskHandle handle;
    bool stopRequested = false;
};

// One instance is shared by the registered functions, the close handler and the running tasks. The
// component is held weakly, so every use has to cope with it being gone.
struct CoroutineHost {
    engine::WeakRef<engine::Component> host;
    std::shared_ptr<InterpreterToken> token;
    std::unordered_map<lua_State*, Running> running;

    void StopAll() {
        engine::Component* component = host.Get();
        // Handles are copied out first: stopping a task runs ~RunningEntry, which erases from
        // `running` and would invalidate the iterator of a loop over it.
        std::vector<engine::TaskHandle> handles;
        for (auto& [thread, entry] : running) {
            handles.push_back(entry.handle);
        }
        for (const auto& handle : handles) {
            if (component != nullptr) {
                component->StopTask(handle);
            }
        }
    }
};

// Removes the coroutine from the host's table whenever its task ends (finished, failed or
// stopped: stopping destroys the task's frame and so this guard).
struct RunningEntry {
    // Owning the host here keeps the table alive until the destructor has erased its entry, even
    // if the Lua closures were collected before.
    std::shared_ptr<CoroutineHost> host;
    lua_State* thread;
    ~RunningEntry() { host->running.erase(thread); }
};

bool OperationDone(const LuaRef& operation);

struct PollOperation {
    LuaRef operation;
    bool operator()() const { return OperationDone(operation); }
};

// Kept free of temporaries with destructors inside co_await expressions and of co_await inside
// switch statements: GCC 12 destroys such temporaries twice.
engine::Task RunCoroutine(std::shared_ptr<CoroutineHost> host, LuaRef threadRef, lua_State* thread,
                          int argumentCount) {
    // Lives in the task's frame, so every way out of this function clears the table entry. The
    // threadRef parameter lives there too and keeps the raw `thread` pointer valid by holding the
    // Lua thread against collection.
    RunningEntry entry{host, thread};
    int arguments = argumentCount;
    LuaRef operation;
    while (host->token->alive) {
        // A thread not yet started also has status 0 and may have no arguments, but its function
        // is still on the stack: start(f) gives a top of 1, so it is not taken for a finished one.
        if (arguments == 0 && lua_status(thread) == 0 && lua_gettop(thread) == 0) {
            co_return;  // the script ran it to its end with coroutine.resume while it waited
        }
        // Starting from an error status sends a refused entry down the same logging path as a
        // script error, with the refusal as its message.
        int status = LUA_ERRRUN;
        {
            // The inner scope ends the guard before any co_await, so it is not held while the task
            // is suspended.
            CallGuard guard(thread);
            ++host->token->resumeDepth;
            if (guard.entered()) {
                status = lua_resume(thread, arguments);
            } else {
                CallGuard::PushRefusal(thread);
            }
            --host->token->resumeDepth;
        }
        // Only the first resume passes arguments; after that the waiting functions return nothing
        // to the script.
        arguments = 0;
        if (status == 0) {
            co_return;
        }
        if (status != LUA_YIELD) {
            // A failed thread keeps its stack, so the traceback can still be read from it. The
            // text is built on the interpreter's own state and popped from there.
            lua_State* L = host->token->L;
            const char* message = lua_tostring(thread, -1);
            luaL_traceback(L, thread, message != nullptr ? message : "(error object is not a string)", 0);
            engine::Log::Error(engine::Concat("Lua error in coroutine: ", lua_tostring(L, -1)));
            lua_pop(L, 1);
            co_return;
        }
        Wait wait = Wait::Frame;
        double amount = 1.0;
        // Values from a plain coroutine.yield(), whatever they are, fail the address comparison
        // and leave the default of one frame.
        if (lua_gettop(thread) >= 2 && lua_touserdata(thread, 1) == &kWaitMarker) {
            wait = static_cast<Wait>(static_cast<int>(lua_tonumber(thread, 2)));
            if (wait == Wait::Operation) {
                // Takes a reference before the stack is cleared below, so the operation cannot be
                // collected while it is polled.
                operation = LuaRef::FromStack(thread, 3);
            } else {
                amount = lua_tonumber(thread, 3);
            }
        }
        // Drops the yielded values. The finished check at the top of the loop relies on the stack
        // being empty here.
        lua_settop(thread, 0);
        if (wait == Wait::Frame) {
            // A count past int is as good as forever; converting it would be undefined (and
            // in practice resumed the coroutine at once).
            constexpr double kMaxFrames = std::numeric_limits<int>::max();
            // step(2.9) waits 2 frames; 0, negative counts and NaN fail both comparisons and wait
            // 1.
            const int frames = amount >= kMaxFrames ? std::numeric_limits<int>::max()
                               : amount >= 1.0      ? static_cast<int>(amount)
                                                    : 1;
            for (int i = 0; i < frames; ++i) {
                co_await engine::NextFrame{};
            }
        } else if (wait == Wait::Seconds) {
            co_await engine::WaitForSeconds(amount);
        } else if (wait == Wait::FixedUpdate) {
            co_await engine::WaitForFixedUpdate{};
        } else if (wait == Wait::EndOfFrame) {
            co_await engine::WaitForEndOfFrame{};
        } else {
            engine::WaitUntil until(std::function<bool()>(PollOperation{operation}));
            co_await std::move(until);
            // Lets go of the operation now, not at the next www or the end of the coroutine.
            operation.Reset();
        }
    }
    (void)threadRef;
}

// op:IsDone(), else op.isDone; under protection. An error counts as done (and is logged).
int CallIsDone(lua_State* L) {
    lua_getfield(L, 1, "IsDone");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pop(L, 1);
    lua_getfield(L, 1, "isDone");
    // Only nil means the member is missing; isDone = false is a proper answer and keeps the
    // coroutine waiting.
    if (lua_isnil(L, -1)) {
        return luaL_error(L, "coroutine.www: the awaited value has no IsDone");
    }
    return 1;
}

// A value class marked Awaitable answers natively; true with `done` set when it does.
bool NativeDone(lua_State* L, int idx, bool& done) {
    const BoxHeader* box = ToBox(L, idx);
    if (box == nullptr || box->kind == BoxKind::Object) {
        return false;
    }
    // Goes from the most derived class to its bases and takes the first isDone found. The instance
    // is cast to that same tag, because isDone expects a pointer to the class that declared it.
    for (const ClassTag* tag = box->tag; tag != nullptr; tag = tag->base) {
        if (tag->isDone != nullptr) {
            const void* instance = CastValue(box, tag);
            done = instance == nullptr || tag->isDone(instance);
            return true;
        }
    }
    return false;
}

// Each failure answers true: a reference without a state or an IsDone that raises ends the wait
// instead of being polled forever.
bool OperationDone(const LuaRef& operation) {
    lua_State* L = operation.state();
    if (L == nullptr) {
        return true;
    }
    StackGuard guard(L);
    operation.Push(L);
    bool native = false;
    const bool answered = NativeDone(L, -1, native);
    lua_pop(L, 1);
    if (answered) {
        return native;
    }
    int base = detail::PushHandler(L);
    lua_pushcfunction(L, CallIsDone);
    operation.Push(L);
    if (!detail::ProtectedCall(L, base, 1, 1)) {
        return true;
    }
    bool done = lua_toboolean(L, -1) != 0;
    // Removes the result together with the error handler that sits at `base`.
    lua_settop(L, base - 1);
    return done;
}

CoroutineHost& HostOf(lua_State* L) {
    return **static_cast<std::shared_ptr<CoroutineHost>*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int Start(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    auto& holder = *static_cast<std::shared_ptr<CoroutineHost>*>(lua_touserdata(L, lua_upvalueindex(1)));
    engine::Component* host = holder->host.Get();
    if (host == nullptr) {
        return luaL_error(L, "coroutine.start: the host of script coroutines is gone");
    }
    int count = lua_gettop(L);
    lua_State* thread = lua_newthread(L);
    LuaRef threadRef = LuaRef::FromStack(L, -1);
    lua_pop(L, 1);
    lua_pushvalue(L, 1);
    lua_xmove(L, thread, 1);
    for (int i = 2; i <= count; ++i) {
        lua_pushvalue(L, i);
        lua_xmove(L, thread, 1);
    }
    // Must come before StartTask: the first run happens inside it, and YieldFor refuses threads
    // that are not in the table.
    holder->running[thread] = Running{};
    engine::TaskHandle handle =
        host->StartTask(RunCoroutine(holder, threadRef, thread, count - 1), "LuaCoroutine");
    // Looked up again because a function that ended without waiting has already removed its entry.
    auto found = holder->running.find(thread);
    if (found != holder->running.end()) {
        found->second.handle = handle;
        if (found->second.stopRequested || !handle.IsRunning()) {
            host->StopTask(handle);
            // Erases by key, since StopTask may have removed the entry already and left `found`
            // dangling.
            holder->running.erase(thread);
        }
    }
    threadRef.Push(L);
    return 1;
}

// Yields three values: wait(0.5) gives the marker, 2 for Seconds and 0.5. The main thread and
// coroutines made by coroutine.create are refused, as no task would resume them. A valueIndex of 0
// sends 1 as the value.
int YieldFor(lua_State* L, Wait wait, int valueIndex) {
    if (lua_pushthread(L) == 1 || HostOf(L).running.count(L) == 0) {
        lua_pop(L, 1);
        return luaL_error(L, "the waiting functions work only inside coroutine.start");
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, const_cast<char*>(&kWaitMarker));
    lua_pushnumber(L, static_cast<int>(wait));
    if (valueIndex > 0) {
        lua_pushvalue(L, valueIndex);
    } else {
        lua_pushnumber(L, 1);
    }
    return lua_yield(L, 3);
}

// A numeric string passes the check too and is converted when RunCoroutine reads it.
int WaitSeconds(lua_State* L) {
    luaL_checknumber(L, 1);
    return YieldFor(L, Wait::Seconds, 1);
}

int Step(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        return YieldFor(L, Wait::Frame, 0);
    }
    luaL_checknumber(L, 1);
    return YieldFor(L, Wait::Frame, 1);
}

int WaitForFixedUpdate(lua_State* L) {
    return YieldFor(L, Wait::FixedUpdate, 0);
}
int WaitForEndOfFrame(lua_State* L) {
    return YieldFor(L, Wait::EndOfFrame, 0);
}

int Www(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        return luaL_argerror(L, 1, "an operation with IsDone expected");
    }
    return YieldFor(L, Wait::Operation, 1);
}

// Anything but a thread, and a thread that has ended or was never started here, is ignored without
// an error.
int Stop(lua_State* L) {
    lua_State* thread = lua_tothread(L, 1);
    if (thread == nullptr) {
        return 0;
    }
    CoroutineHost& host = HostOf(L);
    auto found = host.running.find(thread);
    if (found == host.running.end()) {
        return 0;
    }
    if (!found->second.handle.IsRunning()) {
        found->second.stopRequested = true;  // still in its first run inside coroutine.start
        return 0;
    }
    if (engine::Component* component = host.host.Get()) {
        component->StopTask(found->second.handle);
    }
    return 0;
}

int CollectHolder(lua_State* L) {
    static_cast<std::shared_ptr<CoroutineHost>*>(lua_touserdata(L, 1))->~shared_ptr();
    return 0;
}

}  // namespace

void RegisterCoroutines(Interpreter& interpreter, engine::Component* host) {
    lua_State* L = interpreter.state();
    if (L == nullptr) {
        return;
    }
    StackGuard guard(L);
    auto state = std::make_shared<CoroutineHost>();
    state->host = host;
    state->token = interpreter.token();
    interpreter.AddCloseHandler([state] { state->StopAll(); });

    lua_getglobal(L, "coroutine");
    const std::pair<const char*, lua_CFunction> functions[] = {
        {"start", Barrier<Start>},
        {"wait", WaitSeconds},
        {"step", Step},
        {"waitforfixedupdate", WaitForFixedUpdate},
        {"waitforendofframe", WaitForEndOfFrame},
        {"www", Www},
        {"stop", Barrier<Stop>},
    };
    for (const auto& [name, function] : functions) {
        // Every closure owns a separate shared_ptr to the same host. It is constructed before the
        // metatable is set, so __gc cannot meet raw memory.
        new (lua_newuserdata(L, sizeof(std::shared_ptr<CoroutineHost>)))
            std::shared_ptr<CoroutineHost>(state);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, CollectHolder);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_pushcclosure(L, function, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

}  // namespace luabind
