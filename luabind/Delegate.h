#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "luabind/Function.h"
#include "luabind/LuaRef.h"

// Delegates: a Lua function wherever a C++ API takes a std::function. The delegate holds the
// function by reference (so it knows its interpreter: after a reboot it does nothing) and calls
// it under protection. Errors are logged with Lua's traceback (OnError::Log, what Stack does
// for parameters) or thrown as LuaError for callers that must see them (OnError::Throw, e.g.
// the shell's event dispatcher, which ends a dispatch on a failing handler).
//
// std::any (the shell's EventData) crosses as: nil <-> empty, booleans, numbers (double),
// strings (std::string), anything else as a LuaRef, which is pushed back as the same Lua value.
namespace luabind {

template <typename T>
std::optional<T> FromLuaValue(const LuaValue& value) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
        if (const bool* b = value.AsBool())
            return *b;
        return !value.IsNil();
    } else if constexpr (std::is_arithmetic_v<D>) {
        if (const double* d = value.AsNumber())
            return static_cast<D>(*d);
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (const std::string* s = value.AsString())
            return *s;
        if (const double* d = value.AsNumber())
            return std::to_string(*d);
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, LuaValue>) {
        return value;
    } else if constexpr (std::is_same_v<D, LuaRef>) {
        if (const LuaRef* ref = value.AsRef())
            return *ref;
        return LuaRef();
    } else if constexpr (std::is_same_v<D, LuaTable> || std::is_same_v<D, LuaFunction>) {
        if (const LuaRef* ref = value.AsRef()) {
            D typed(*ref);
            if (typed.Type() == (std::is_same_v<D, LuaTable> ? LUA_TTABLE : LUA_TFUNCTION))
                return typed;
        }
        return D();
    } else {
        static_assert(sizeof(D) == 0, "unsupported delegate result type");
    }
}

template <typename Signature>
struct DelegateMaker;

template <typename R, typename... A>
struct DelegateMaker<R(A...)> {
    static std::function<R(A...)> Make(LuaFunction function, OnError mode) {
        if (function.IsEmpty()) {
            return {};
        }
        return [function = std::move(function), mode](A... args) -> R {
            if constexpr (std::is_void_v<R>) {
                function.InvokeWith(mode, std::forward<A>(args)...);
            } else {
                CallResult result = function.Call(std::forward<A>(args)...);
                if (!result.ok && mode == OnError::Throw) {
                    throw LuaError("Lua callback failed");
                }
                if (result.ok && !result.values.empty()) {
                    if (auto converted = FromLuaValue<R>(result.values.front())) {
                        return std::move(*converted);
                    }
                }
                return R{};
            }
        };
    }
};

template <typename Signature>
std::function<Signature> MakeDelegate(LuaFunction function, OnError mode = OnError::Log) {
    return DelegateMaker<Signature>::Make(std::move(function), mode);
}

template <typename R, typename... A>
struct Stack<std::function<R(A...)>> {
    // A C++ callable handed to Lua becomes a C closure (rare: callbacks mostly go the other way).
    static void Push(lua_State* L, const std::function<R(A...)>& function);
    static std::function<R(A...)> Check(lua_State* L, int idx) {
        return MakeDelegate<R(A...)>(Stack<LuaFunction>::Check(L, idx));
    }
    static int Score(lua_State* L, int idx) { return Stack<LuaFunction>::Score(L, idx); }
};

template <>
struct Stack<std::any> {
    static void Push(lua_State* L, const std::any& value);
    static std::any Check(lua_State* L, int idx);
    static int Score(lua_State*, int) { return 0; }
};

namespace detail {
// A C closure owning `function` and calling it through `invoke` inside the exception barrier.
void PushStdFunctionClosure(lua_State* L, int (*invoke)(lua_State*, const void*),
                            std::shared_ptr<void> function);
}  // namespace detail

template <typename R, typename... A>
void Stack<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& function) {
    if (!function) {
        lua_pushnil(L);
        return;
    }
    detail::PushStdFunctionClosure(L, &detail::InvokeFree<std::function<R(A...)>, 1>,
                                   detail::StoreFunction(function));
}

}  // namespace luabind
