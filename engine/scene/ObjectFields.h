#pragma once

#include "engine/reflect/FieldTraits.h"
#include "engine/scene/WeakRef.h"

#include <string>
#include <type_traits>

// Reflection of object references: a field holding a WeakRef (or a getter returning a raw pointer)
// to a Node, Transform or Component type. Include it where such a field is described.
namespace engine {

namespace reflect_detail {
bool WrongObjectType(const FieldType& type, const Object& object, std::string* error);
}  // namespace reflect_detail

// A weak reference to a Node, Transform or Component type; T must be complete where the field
// is registered.
template <typename T>
struct FieldTraits<WeakRef<T>> {
    static FieldType Describe() {
        FieldType type;
        type.kind = FieldKind::ObjectRef;
        type.typeSlot = &TypeSlot<std::remove_cv_t<T>>::info;
        return type;
    }
    static Value ToValue(const WeakRef<T>& v) {
        return Value(static_cast<Object*>(const_cast<std::remove_cv_t<T>*>(v.Get())));
    }
    static bool FromValue(const Value& v, WeakRef<T>& out, const FieldType& type, std::string* error) {
        if (v.IsEmpty()) {
            out.Reset();
            return true;
        }
        Object* const* object = v.As<Object*>();
        if (!object) {
            return reflect_detail::Mismatch(type, v, error);
        }
        if (*object == nullptr) {
            out.Reset();
            return true;
        }
        T* typed = dynamic_cast<T*>(*object);
        if (!typed) {
            return reflect_detail::WrongObjectType(type, **object, error);
        }
        out = WeakRef<T>(typed);
        return true;
    }
};

// A raw pointer to an object, as getters return it (Transform::parent): read like a reference.
template <typename T>
requires std::is_base_of_v<Object, T>
struct FieldTraits<T*> {
    static FieldType Describe() { return FieldTraits<WeakRef<T>>::Describe(); }
    static Value ToValue(T* v) { return Value(static_cast<Object*>(const_cast<std::remove_cv_t<T>*>(v))); }
    static bool FromValue(const Value& v, T*& out, const FieldType& type, std::string* error) {
        WeakRef<T> ref;
        if (!FieldTraits<WeakRef<T>>::FromValue(v, ref, type, error)) {
            return false;
        }
        out = ref.Get();
        return true;
    }
};

}  // namespace engine
