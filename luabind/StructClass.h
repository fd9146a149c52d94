#pragma once

#include <lua.hpp>

#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "luabind/ClassTag.h"
#include "luabind/Stack.h"
#include "luabind/Userdata.h"

// Reflected struct fields reach scripts as plain tables of their fields, unless the struct has a
// class of its own for scripts (AnimationCurve with Evaluate and AddKey, say): then a field of
// that type reads as an instance of the class (a copy) and takes one back, or still a table.
//
//   luabind::Class<engine::AnimationCurve>(registry, "AnimationCurve")...;
//   luabind::StructFieldsAsClass<engine::AnimationCurve>();
namespace luabind {

namespace detail {

struct StructClass {
    const ClassTag* tag = nullptr;
    // Pushes an instance built from the struct's field values.
    void (*push)(lua_State* L, const engine::Value& value) = nullptr;
    // The field values of the instance (a pointer to the class of `tag`).
    engine::Value (*read)(const void* instance) = nullptr;
};

void AddStructClass(const engine::TypeInfo* info, StructClass structClass);
// The class a struct type reaches scripts as in this interpreter, or null.
const StructClass* FindStructClass(lua_State* L, const engine::TypeInfo* info);

}  // namespace detail

template <typename T>
void StructFieldsAsClass() {
    detail::StructClass structClass;
    structClass.tag = &TagOf<T>();
    structClass.push = [](lua_State* L, const engine::Value& value) {
        T instance{};
        engine::FieldTraits<T>::FromValue(value, instance, engine::FieldTraits<T>::Describe(), nullptr);
        Stack<T>::Push(L, std::move(instance));
    };
    structClass.read = [](const void* instance) {
        return engine::FieldTraits<T>::ToValue(*static_cast<const T*>(instance));
    };
    detail::AddStructClass(engine::TypeOf<T>(), structClass);
}

}  // namespace luabind
