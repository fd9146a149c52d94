#pragma once

#include <lua.hpp>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "luabind/Stack.h"

// The engine's value types travel as Lua tables of their fields with the metatable of the
// support script of the same name ("LuaBinding/Vector3.lua" defines Vector3 ...): x, y (, z, w)
// for vectors and quaternions, r, g, b, a for colours. Reading accepts any table with those
// fields (a missing field reads 0). Until the support scripts ran (Interpreter::Start) pushed
// values are plain tables.
namespace luabind {

enum class ValueType { Vector2, Vector3, Vector4, Quaternion, Color };

namespace detail {
void PushFloats(lua_State* L, ValueType type, const float* values);
void CheckFloats(lua_State* L, int idx, ValueType type, float* out);
int ScoreFloats(lua_State* L, int idx, ValueType type);
}  // namespace detail

// Caches the support scripts' metatables (the globals Vector2 ... Color) for pushing.
void BindValueTypeMetatables(lua_State* L);

template <typename V, ValueType Type, int N>
struct FloatStack {
    static void Push(lua_State* L, const V& value) {
        float values[N];
        if constexpr (Type == ValueType::Quaternion) {
            values[0] = value.x, values[1] = value.y, values[2] = value.z, values[3] = value.w;
        } else if constexpr (Type == ValueType::Color) {
            values[0] = value.r, values[1] = value.g, values[2] = value.b, values[3] = value.a;
        } else {
            for (int i = 0; i < N; ++i) {
                values[i] = value[i];
            }
        }
        detail::PushFloats(L, Type, values);
    }
    static V Check(lua_State* L, int idx) {
        float values[N];
        detail::CheckFloats(L, idx, Type, values);
        if constexpr (Type == ValueType::Quaternion) {
            return V(values[3], values[0], values[1], values[2]);
        } else if constexpr (Type == ValueType::Color) {
            return V(values[0], values[1], values[2], values[3]);
        } else {
            V out;
            for (int i = 0; i < N; ++i) {
                out[i] = values[i];
            }
            return out;
        }
    }
    static int Score(lua_State* L, int idx) { return detail::ScoreFloats(L, idx, Type); }
};

template <>
struct Stack<glm::vec2> : FloatStack<glm::vec2, ValueType::Vector2, 2> {};
template <>
struct Stack<glm::vec3> : FloatStack<glm::vec3, ValueType::Vector3, 3> {};
template <>
struct Stack<glm::vec4> : FloatStack<glm::vec4, ValueType::Vector4, 4> {};
template <>
struct Stack<glm::quat> : FloatStack<glm::quat, ValueType::Quaternion, 4> {};
template <>
struct Stack<engine::Color> : FloatStack<engine::Color, ValueType::Color, 4> {};

}  // namespace luabind
