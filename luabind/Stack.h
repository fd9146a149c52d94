#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "luabind/ClassTag.h"
#include "luabind/Enum.h"
#include "luabind/Userdata.h"

// Conversions between C++ values and the Lua stack. Stack<T> has
//
//   static void Push(lua_State*, const T&)       pushes exactly one value
//   static R    Check(lua_State*, int idx)       converts or raises a Lua argument error
//   static int  Score(lua_State*, int idx)       < 0: cannot convert; higher: better match
//
// Score drives overload choice: among methods of one name that take the given number of
// arguments, the one with the highest total score wins (an integral number scores higher for
// an integer parameter than for a float one, so Util.Random(1, 10) takes the integer form).
//
// Bound classes use the primary template: engine objects as weak userdata (Object.h), other
// classes as userdata owning a copy. Value types (vectors, colours) are in ValueTypes.h, Lua
// references and callbacks in LuaRef.h and Delegate.h.
namespace luabind {

namespace detail {
inline bool IsIntegral(lua_Number n) {
    return std::floor(n) == n && std::isfinite(n);
}

template <typename T>
lua_Number UpperBoundExclusive() {
    return std::ldexp(1.0, std::numeric_limits<T>::digits);
}
template <typename T>
lua_Number LowerBound() {
    return std::is_signed_v<T> ? -std::ldexp(1.0, std::numeric_limits<T>::digits) : 0.0;
}
[[noreturn]] void ArgError(lua_State* L, int idx, const std::string& message);
int ScoreNumber(lua_State* L, int idx, bool integral);
}  // namespace detail

template <typename T, typename Enable = void>
struct Stack {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    static constexpr bool kIsObject = std::is_base_of_v<engine::Object, T>;

    static void Push(lua_State* L, const T& value) {
        if constexpr (kIsObject) {
            PushObject(L, const_cast<T*>(&value), &TagOf<T>());
        } else {
            NewOwned<T>(L, &TagOf<T>(), value);
        }
    }
    static void Push(lua_State* L, T&& value) requires(!kIsObject && std::is_move_constructible_v<T>) {
        NewOwned<T>(L, &TagOf<T>(), std::move(value));
    }
    static T& Check(lua_State* L, int idx) {
        if constexpr (kIsObject) {
            engine::Object* object = CheckObject(L, idx, &TagOf<T>(), false);
            return *static_cast<T*>(object);
        } else {
            return *static_cast<T*>(CheckValue(L, idx, &TagOf<T>(), false));
        }
    }
    static int Score(lua_State* L, int idx) { return ScoreBox(L, idx, &TagOf<T>(), false); }
};

template <typename T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    using Class = std::remove_const_t<T>;
    static constexpr bool kIsObject = std::is_base_of_v<engine::Object, Class>;

    static void Push(lua_State* L, T* value) {
        if constexpr (kIsObject) {
            PushObject(L, const_cast<Class*>(value), &TagOf<Class>());
        } else if (value == nullptr) {
            lua_pushnil(L);
        } else {
            PushBorrowed(L, &TagOf<Class>(), const_cast<Class*>(value));
        }
    }
    // nil and destroyed objects read as null.
    static T* Check(lua_State* L, int idx) {
        if constexpr (kIsObject) {
            return static_cast<T*>(CheckObject(L, idx, &TagOf<Class>(), true));
        } else {
            return static_cast<T*>(CheckValue(L, idx, &TagOf<Class>(), true));
        }
    }
    static int Score(lua_State* L, int idx) { return ScoreBox(L, idx, &TagOf<Class>(), true); }
};

template <typename T>
struct Stack<engine::WeakRef<T>> {
    static void Push(lua_State* L, const engine::WeakRef<T>& ref) { Stack<T*>::Push(L, ref.Get()); }
    static engine::WeakRef<T> Check(lua_State* L, int idx) {
        return engine::WeakRef<T>(Stack<T*>::Check(L, idx));
    }
    static int Score(lua_State* L, int idx) { return Stack<T*>::Score(L, idx); }
};

template <typename T>
struct Stack<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& value) {
        if constexpr (std::is_base_of_v<engine::Object, std::remove_const_t<T>>) {
            Stack<T*>::Push(L, value.get());
        } else {
            PushShared(L, &TagOf<std::remove_const_t<T>>(), value);
        }
    }
};

template <typename T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
    // lua_Integer rules: a fraction is cut towards zero; values the type cannot hold (and NaN)
    // are refused rather than wrapped. The range is checked after the cut, so -0.5 is 0 for an
    // unsigned parameter, as it is for an integer field.
    static T Check(lua_State* L, int idx) {
        const lua_Number n = std::trunc(luaL_checknumber(L, idx));
        if (!(n >= detail::LowerBound<T>() && n < detail::UpperBoundExclusive<T>())) {
            detail::ArgError(L, idx, "number is out of the integer range");
        }
        return static_cast<T>(n);
    }
    static int Score(lua_State* L, int idx) { return detail::ScoreNumber(L, idx, true); }
};

template <typename T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
    static T Check(lua_State* L, int idx) { return static_cast<T>(luaL_checknumber(L, idx)); }
    static int Score(lua_State* L, int idx) { return detail::ScoreNumber(L, idx, false); }
};

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
    // Lua truth: nil and false are false, everything else true.
    static bool Check(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
    static int Score(lua_State* L, int idx) {
        int type = lua_type(L, idx);
        return type == LUA_TBOOLEAN ? 3 : (type == LUA_TNIL || type == LUA_TNONE) ? 1 : -1;
    }
};

namespace detail {
int ScoreString(lua_State* L, int idx);
}

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
    }
    static std::string Check(lua_State* L, int idx) {
        size_t size = 0;
        const char* text = luaL_checklstring(L, idx, &size);
        return std::string(text, size);
    }
    static int Score(lua_State* L, int idx) { return detail::ScoreString(L, idx); }
};

// Valid while the value stays on the stack, i.e. for the duration of the bound call.
template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
    static std::string_view Check(lua_State* L, int idx) {
        size_t size = 0;
        const char* text = luaL_checklstring(L, idx, &size);
        return std::string_view(text, size);
    }
    static int Score(lua_State* L, int idx) { return detail::ScoreString(L, idx); }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* value) {
        if (value == nullptr) {
            lua_pushnil(L);
        } else {
            lua_pushstring(L, value);
        }
    }
    static const char* Check(lua_State* L, int idx) { return luaL_checkstring(L, idx); }
    static int Score(lua_State* L, int idx) { return detail::ScoreString(L, idx); }
};

template <std::size_t N>
struct Stack<char[N]> {
    static void Push(lua_State* L, const char (&value)[N]) { lua_pushstring(L, value); }
};

// Byte arrays travel as Lua strings (which may hold any bytes).
template <>
struct Stack<std::vector<std::uint8_t>> {
    static void Push(lua_State* L, const std::vector<std::uint8_t>& bytes) {
        lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static std::vector<std::uint8_t> Check(lua_State* L, int idx) {
        size_t size = 0;
        const char* text = luaL_checklstring(L, idx, &size);
        return std::vector<std::uint8_t>(text, text + size);
    }
    static int Score(lua_State* L, int idx) { return detail::ScoreString(L, idx); }
};

template <>
struct Stack<std::span<const std::uint8_t>> {
    static void Push(lua_State* L, std::span<const std::uint8_t> bytes) {
        lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static std::span<const std::uint8_t> Check(lua_State* L, int idx) {
        size_t size = 0;
        const char* text = luaL_checklstring(L, idx, &size);
        return {reinterpret_cast<const std::uint8_t*>(text), size};
    }
    static int Score(lua_State* L, int idx) { return detail::ScoreString(L, idx); }
};

template <typename T>
struct Stack<std::optional<T>> {
    static constexpr bool kOptional = true;
    static void Push(lua_State* L, const std::optional<T>& value) {
        if (value) {
            Stack<T>::Push(L, *value);
        } else {
            lua_pushnil(L);
        }
    }
    static std::optional<T> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) {
            return std::nullopt;
        }
        return std::optional<T>(Stack<T>::Check(L, idx));
    }
    static int Score(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? 1 : Stack<T>::Score(L, idx); }
};

// Sequences as tables indexed from 1.
template <typename T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& items) {
        lua_createtable(L, static_cast<int>(items.size()), 0);
        int index = 1;
        for (const T& item : items) {
            Stack<T>::Push(L, item);
            lua_rawseti(L, -2, index++);
        }
    }
    static std::vector<T> Check(lua_State* L, int idx) {
        luaL_checktype(L, idx, LUA_TTABLE);
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        std::vector<T> items;
        int count = static_cast<int>(lua_objlen(L, idx));
        items.reserve(count);
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, idx, i);
            items.push_back(Stack<T>::Check(L, lua_gettop(L)));
            lua_pop(L, 1);
        }
        return items;
    }
    static int Score(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : -1; }
};

template <typename E>
struct Stack<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Push(lua_State* L, E value) {
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int64_t>(value)));
    }
    // A number that is one of the enum's values, or one of its names; an error lists the valid
    // names.
    static E Check(lua_State* L, int idx) { return static_cast<E>(CheckEnum(L, idx, EnumTagOf<E>())); }
    static int Score(lua_State* L, int idx) { return ScoreEnum(L, idx, EnumTagOf<E>()); }
};

// Pushes a function's result; returns the number of Lua values (tuples give several).
template <typename T>
int PushResult(lua_State* L, T&& value) {
    using D = std::remove_cvref_t<T>;
    if constexpr (
        requires { std::tuple_size<D>::value; } && !requires { typename D::value_type; }) {
        std::apply(
            [L](auto&&... parts) { (Stack<std::remove_cvref_t<decltype(parts)>>::Push(L, parts), ...); },
            std::forward<T>(value));
        return static_cast<int>(std::tuple_size_v<D>);
    } else if constexpr (std::is_pointer_v<D> || std::is_array_v<D>) {
        Stack<std::decay_t<D>>::Push(L, value);
        return 1;
    } else {
        Stack<D>::Push(L, std::forward<T>(value));
        return 1;
    }
}

template <typename T>
void Push(lua_State* L, T&& value) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_array_v<D>) {
        Stack<const char*>::Push(L, value);
    } else {
        Stack<D>::Push(L, std::forward<T>(value));
    }
}

template <typename T>
constexpr bool IsOptionalArg() {
    if constexpr (requires { Stack<T>::kOptional; }) {
        return Stack<T>::kOptional;
    } else {
        return false;
    }
}

}  // namespace luabind
