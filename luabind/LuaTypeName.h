#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/scene/WeakRef.h"
#include "luabind/ClassTag.h"
#include "luabind/Enum.h"
#include "luabind/LuaRef.h"

// The Lua type of a C++ parameter or result, as the reference and the language-server
// annotations write it ("integer", "string", "Node", "Vector3", "string[]", ...). Names of bound
// classes and enums are read when asked, so a signature recorded before its classes were bound
// still names them. A binding whose own argument type converts from several Lua values
// specialises LuaTypeOf for it.
namespace luabind {

using LuaTypeNameFn = std::string (*)();

template <typename T, typename Enable = void>
struct LuaTypeOf {
    static std::string Name() {
        if constexpr (std::is_class_v<T>) {
            const std::string& name = TagOf<T>().name;
            return name.empty() ? "any" : name;
        } else {
            return "any";
        }
    }
};

template <typename T>
using LuaBare = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T>
std::string LuaTypeName() {
    return LuaTypeOf<LuaBare<T>>::Name();
}

// Whether a parameter of this type may be left out.
template <typename T>
struct LuaOptional : std::false_type {};
template <typename T>
struct LuaOptional<std::optional<T>> : std::true_type {};

template <>
struct LuaTypeOf<bool> {
    static std::string Name() { return "boolean"; }
};
template <typename T>
struct LuaTypeOf<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Name() { return "integer"; }
};
template <typename T>
struct LuaTypeOf<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Name() { return "number"; }
};
template <typename E>
struct LuaTypeOf<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Name() {
        const std::string_view name = EnumTagOf<E>().Name();
        return name.empty() ? "integer" : std::string(name);
    }
};
// Strings and bytes (bytes travel as Lua strings).
template <>
struct LuaTypeOf<std::string> {
    static std::string Name() { return "string"; }
};
template <>
struct LuaTypeOf<std::string_view> : LuaTypeOf<std::string> {};
template <>
struct LuaTypeOf<const char*> : LuaTypeOf<std::string> {};
template <>
struct LuaTypeOf<std::vector<std::uint8_t>> : LuaTypeOf<std::string> {};
template <>
struct LuaTypeOf<std::span<const std::uint8_t>> : LuaTypeOf<std::string> {};
template <std::size_t N>
struct LuaTypeOf<char[N]> : LuaTypeOf<std::string> {};

template <typename T>
struct LuaTypeOf<std::optional<T>> {
    static std::string Name() { return LuaTypeName<T>(); }
};
template <typename T>
struct LuaTypeOf<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static std::string Name() { return LuaTypeName<T>() + "[]"; }
};
template <typename T>
struct LuaTypeOf<T*, std::enable_if_t<std::is_class_v<T>>> {
    static std::string Name() { return LuaTypeName<T>(); }
};
template <typename T>
struct LuaTypeOf<std::shared_ptr<T>> {
    static std::string Name() { return LuaTypeName<T>(); }
};
template <typename T>
struct LuaTypeOf<engine::WeakRef<T>> {
    static std::string Name() { return LuaTypeName<T>(); }
};

template <>
struct LuaTypeOf<LuaFunction> {
    static std::string Name() { return "function"; }
};
template <typename R, typename... A>
struct LuaTypeOf<std::function<R(A...)>> : LuaTypeOf<LuaFunction> {};
template <typename R, typename... A>
struct LuaTypeOf<engine::Delegate<R(A...)>> {
    static std::string Name() {
        const std::string& name = TagOf<engine::Delegate<R(A...)>>().name;
        return name.empty() ? "function" : name + "|function";
    }
};
template <>
struct LuaTypeOf<LuaTable> {
    static std::string Name() { return "table"; }
};
template <>
struct LuaTypeOf<LuaRef> {
    static std::string Name() { return "any"; }
};
template <>
struct LuaTypeOf<LuaValue> : LuaTypeOf<LuaRef> {};
template <>
struct LuaTypeOf<std::any> : LuaTypeOf<LuaRef> {};

template <>
struct LuaTypeOf<glm::vec2> {
    static std::string Name() { return "Vector2"; }
};
template <>
struct LuaTypeOf<glm::vec3> {
    static std::string Name() { return "Vector3"; }
};
template <>
struct LuaTypeOf<glm::vec4> {
    static std::string Name() { return "Vector4"; }
};
template <>
struct LuaTypeOf<glm::quat> {
    static std::string Name() { return "Quaternion"; }
};
template <>
struct LuaTypeOf<engine::Color> {
    static std::string Name() { return "Color"; }
};

// The results a function gives scripts: none for void, one per element of a tuple.
template <typename R>
struct LuaResults {
    static std::vector<LuaTypeNameFn> Get() { return {&LuaTypeName<R>}; }
};
template <>
struct LuaResults<void> {
    static std::vector<LuaTypeNameFn> Get() { return {}; }
};
template <typename... A>
struct LuaResults<std::tuple<A...>> {
    static std::vector<LuaTypeNameFn> Get() { return {&LuaTypeName<A>...}; }
};

}  // namespace luabind
