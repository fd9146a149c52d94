#pragma once

// The binding runtime in one include, for the registration files (Foo_lua.cpp):
//   StackGuard.h   stack-balance guards        Barrier.h     the exception barrier
//   Stack.h        typed values on the stack   ValueTypes.h  vectors, quaternions, colours
//   Userdata.h     engine objects and owned C++ values as userdata
//   LuaRef.h       references, protected calls Delegate.h    Lua functions as std::function
//   Class.h        class registration          Registry.h    the recorded script API
//   Interpreter.h  the interpreter             LuaFileLoader.h  where scripts come from
#include "luabind/Barrier.h"
#include "luabind/Class.h"
#include "luabind/Delegate.h"
#include "luabind/Interpreter.h"
#include "luabind/LuaFileLoader.h"
#include "luabind/LuaRef.h"
#include "luabind/Registry.h"
#include "luabind/Stack.h"
#include "luabind/StackGuard.h"
#include "luabind/Userdata.h"
#include "luabind/ValueTypes.h"
