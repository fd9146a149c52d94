#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Delegate.h"
#include "luabind/Class.h"
#include "luabind/Function.h"
#include "luabind/LuaRef.h"

// Delegates: a Lua function wherever a C++ API takes a std::function or an engine::Delegate. The
// delegate holds the function by reference (so it knows its interpreter: after a reboot it does
// nothing) and calls it under protection. Errors are logged with Lua's traceback (OnError::Log, what Stack
// does for parameters) or thrown as LuaError for callers that must see them (OnError::Throw, e.g. the shell's
// event dispatcher, which ends a dispatch on a failing handler).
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

// ---- engine::Delegate for scripts ----
//
// A delegate field reads as a delegate object (an empty one when nothing is set) and takes a
// function, a delegate or nil:
//
//   listener.onClick = function(go, eventData) ... end      -- the only member
//   listener.onClick = listener.onClick + f                   -- f called after the others
//   listener.onClick = listener.onClick - f                   -- the last f taken out again
//   listener.onClick(go, eventData)  #listener.onClick        -- call every member; count them
//   local d = VoidPointerDelegate.New(f)                      -- a delegate value (New(): empty)
//
// Members are called in order through the shared protected call path; a failing member is logged
// with its traceback and the rest are still called. A function added twice is two members.
// Expose a signature with BindDelegate<Signature>(registry, "Name"); a signature nobody bound is
// bound on first use as "Delegate".

// The identity of a member made from a Lua function: the function itself.
class LuaFunctionTarget final : public engine::DelegateTarget {
  public:
    explicit LuaFunctionTarget(LuaRef function) : function_(std::move(function)) {}
    bool SameAs(const engine::DelegateTarget& other) const override {
        const auto* lua = dynamic_cast<const LuaFunctionTarget*>(&other);
        return lua != nullptr && lua->function_ == function_;
    }

  private:
    LuaRef function_;
};

// A one-member delegate calling `function` (an empty delegate for an empty function).
template <typename Signature>
engine::Delegate<Signature> DelegateFromFunction(LuaFunction function) {
    if (function.IsEmpty()) {
        return {};
    }
    auto target = std::make_shared<const LuaFunctionTarget>(function);
    return engine::Delegate<Signature>::FromTarget(MakeDelegate<Signature>(std::move(function)),
                                                   std::move(target));
}

template <typename Signature>
void BindDelegate(Registry& registry, const std::string& name);

namespace detail {

template <typename D>
int DelegateAdd(lua_State* L) {
    D sum = Stack<D>::Check(L, 1) + Stack<D>::Check(L, 2);
    Stack<D>::Push(L, std::move(sum));
    return 1;
}

template <typename D>
int DelegateSubtract(lua_State* L) {
    D rest = Stack<D>::Check(L, 1) - Stack<D>::Check(L, 2);
    Stack<D>::Push(L, std::move(rest));
    return 1;
}

template <typename D>
int DelegateLength(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(Stack<D>::Check(L, 1).size()));
    return 1;
}

template <typename D>
int DelegateEquals(lua_State* L) {
    lua_pushboolean(L, Stack<D>::Check(L, 1) == Stack<D>::Check(L, 2) ? 1 : 0);
    return 1;
}

template <typename R, typename... A>
int DelegateCall(lua_State* L) {
    using D = engine::Delegate<R(A...)>;
    // A copy: a member may reassign the field the delegate was read from.
    const D self = Stack<D>::Check(L, 1);
    return CallAndPush<R>(L, [&]() -> decltype(auto) {
        return WithArgs<std::tuple<A...>>(
            L, 2, [&](auto&&... a) -> R { return self(std::forward<decltype(a)>(a)...); },
            std::index_sequence_for<A...>{});
    });
}

template <typename Signature>
struct DelegateBinder;

template <typename R, typename... A>
struct DelegateBinder<R(A...)> {
    using D = engine::Delegate<R(A...)>;
    static void Bind(Registry& registry, const std::string& name) {
        ClassTag& tag = TagOf<D>();
        Class<D> cls(registry, name.empty() ? (tag.name.empty() ? "Delegate" : tag.name) : name);
        cls.Constructor([](std::optional<D> from) { return from.value_or(D()); });
        lua_State* L = registry.state();
        PushClassMetatable(L, &tag);
        const std::pair<const char*, lua_CFunction> metamethods[] = {
            {"__add", &Barrier<&DelegateAdd<D>>},         {"__sub", &Barrier<&DelegateSubtract<D>>},
            {"__len", &Barrier<&DelegateLength<D>>},      {"__eq", &Barrier<&DelegateEquals<D>>},
            {"__call", &Barrier<&DelegateCall<R, A...>>},
        };
        for (const auto& [key, function] : metamethods) {
            lua_pushcfunction(L, function);
            lua_setfield(L, -2, key);
        }
        lua_pop(L, 1);
    }
};

}  // namespace detail

template <typename Signature>
void BindDelegate(Registry& registry, const std::string& name) {
    detail::DelegateBinder<Signature>::Bind(registry, name);
}

template <typename R, typename... A>
struct Stack<engine::Delegate<R(A...)>> {
    using D = engine::Delegate<R(A...)>;
    static void Push(lua_State* L, const D& value) {
        EnsureBound(L);
        NewOwned<D>(L, &TagOf<D>(), value);
    }
    // nil: empty; a function: that one member; a delegate of this signature: its members.
    static D Check(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
            case LUA_TNIL:
            case LUA_TNONE:
                return {};
            case LUA_TFUNCTION:
                return DelegateFromFunction<R(A...)>(LuaFunction::FromStack(L, idx));
            default:
                break;
        }
        const std::string expected =
            "function or " + (TagOf<D>().name.empty() ? "Delegate" : TagOf<D>().name);
        if (BoxHeader* box = ToBox(L, idx); box != nullptr && box->kind != BoxKind::Object) {
            if (void* value = CastValue(box, &TagOf<D>())) {
                return *static_cast<const D*>(value);
            }
        }
        ArgTypeError(L, idx, expected.c_str());
    }
    static int Score(lua_State* L, int idx) {
        const int type = lua_type(L, idx);
        if (type == LUA_TNIL || type == LUA_TNONE) {
            return 1;
        }
        if (type == LUA_TFUNCTION) {
            return 2;
        }
        return ScoreBox(L, idx, &TagOf<D>(), false);
    }

  private:
    static void EnsureBound(lua_State* L) {
        if (!IsClassBound(L, &TagOf<D>())) {
            Registry unrecorded(L);
            detail::DelegateBinder<R(A...)>::Bind(unrecorded, "");
        }
    }
};

}  // namespace luabind
