#pragma once

// The binding runtime in one include, for the registration files (Foo_lua.cpp):
//   StackGuard.h   stack-balance guards        Barrier.h     the exception barrier
//   Stack.h        typed values on the stack   ValueTypes.h  vectors, quaternions, colours
//   Userdata.h     engine objects and owned C++ values as userdata
//   LuaRef.h       references, protected calls Delegate.h    Lua functions as std::function
//   Class.h        class registration          Registry.h    the recorded script API
//   Interpreter.h  the interpreter             LuaFileLoader.h  where scripts come from
#include "luabridge/binding/Barrier.h"
#include "luabridge/binding/Class.h"
#include "luabridge/binding/Delegate.h"
#include "luabridge/binding/Interpreter.h"
#include "luabridge/binding/LuaFileLoader.h"
#include "luabridge/binding/LuaRef.h"
#include "luabridge/binding/Registry.h"
#include "luabridge/binding/Stack.h"
#include "luabridge/binding/StackGuard.h"
#include "luabridge/binding/Userdata.h"
#include "luabridge/binding/ValueTypes.h"
