#pragma once

namespace engine {
class Component;
}

namespace luabind {

class Interpreter;

// The waiting functions of scripts, run as stepped tasks of `host` (the Lua manager):
//
//   co = coroutine.start(f, ...)   runs f(...) as a coroutine, at once up to its first wait
//   coroutine.wait(seconds)        scaled seconds
//   coroutine.step(n)              n frames (default 1); a plain coroutine.yield() is one frame
//   coroutine.waitforfixedupdate() after the next fixed step
//   coroutine.waitforendofframe()  the end of this frame
//   coroutine.www(op)              until op:IsDone() (or op.isDone) is true
//   coroutine.stop(co)             ends a started coroutine where it waits
//
// The waits may only be called inside a coroutine made by coroutine.start. An error inside one
// is logged with its traceback and ends that coroutine only. Closing the interpreter stops them.
void RegisterCoroutines(Interpreter& interpreter, engine::Component* host);

}  // namespace luabind
