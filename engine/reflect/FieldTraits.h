/*
 * Converts C++ members to and from Value and describes them as a FieldType. The accessors in
 * Reflect.h pick a FieldTraits specialisation by the member's type: Describe runs at registration,
 * ToValue on a read and FromValue on a write. FromValue returns false to refuse a value, handing
 * the error pointer to the shared helper that reports the problem. Lists recurse into the traits
 * of their element, while structs go through the TypeInfo in their slot, so nesting follows the
 * C++ type.
 */
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/reflect/AssetRef.h"
#include "engine/reflect/FieldType.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace reflect_detail {

// Shared conversions kept out of line so each field instantiates little code.
bool Mismatch(const FieldType& type, const Value& value, std::string* error);
// The integer and enum traits cast the result straight to the member type, so the range in
// type.minInt and type.maxInt has to be enforced here.
bool IntFromValue(const Value& value, const FieldType& type, std::int64_t& out, std::string* error);
bool NumberFromValue(const Value& value, const FieldType& type, double& out, std::string* error);
Value StructToValue(const TypeInfo* type, const void* instance);
bool StructFromValue(const TypeInfo* type, void* instance, const Value& value, std::string* error);

template <typename C>
const C* Self(const void* instance) {
    // The void* was made from an Object*, so it must go back through Object* before the downcast.
    // Casting it straight to C* would give a wrong address whenever the Object part does not sit
    // at the start of C, as can happen with several bases.
    if constexpr (std::is_base_of_v<Object, C>) {
        return static_cast<const C*>(static_cast<const Object*>(instance));
    } else {
        return static_cast<const C*>(instance);
    }
}
template <typename C>
C* Self(void* instance) {
    if constexpr (std::is_base_of_v<Object, C>) {
        return static_cast<C*>(static_cast<Object*>(instance));
    } else {
        return static_cast<C*>(instance);
    }
}

// Leaves the integer range at 0 and the slots and element null, as the kinds built with it need no
// more than the kind itself.
template <typename T>
FieldType Simple(FieldKind kind) {
    FieldType type;
    type.kind = kind;
    return type;
}

}  // namespace reflect_detail

// How a C++ member type maps to a field kind and to and from a Value. Specialise it for a new
// value type (the scene's object references do so in engine/scene/ObjectFields.h).
template <typename T>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static FieldType Describe() { return reflect_detail::Simple<bool>(FieldKind::Bool); }
    static Value ToValue(bool v) { return Value(v); }
    // Takes only a Value that holds a bool; a refused value leaves out unchanged.
    static bool FromValue(const Value& v, bool& out, const FieldType& type, std::string* error) {
        if (const bool* b = v.As<bool>()) {
            out = *b;
            return true;
        }
        return reflect_detail::Mismatch(type, v, error);
    }
};

template <typename T>
requires(std::integral<T> && !std::same_as<T, bool>) struct FieldTraits<T> {
    static FieldType Describe() {
        FieldType type;
        type.kind = FieldKind::Int;
        type.minInt = static_cast<std::int64_t>(std::numeric_limits<T>::min());
        // Value carries integers as int64, so a type that reaches higher has its maximum capped. A
        // uint8_t gets 0 to 255, while a uint64_t gets 0 to 9223372036854775807. The minimum
        // always fits, being 0 for unsigned types.
        type.maxInt = std::numeric_limits<T>::max() >
                              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                          ? std::numeric_limits<std::int64_t>::max()
                          : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        return type;
    }
    static Value ToValue(T v) { return Value(static_cast<std::int64_t>(v)); }
    static bool FromValue(const Value& v, T& out, const FieldType& type, std::string* error) {
        std::int64_t n = 0;
        if (!reflect_detail::IntFromValue(v, type, n, error)) {
            return false;
        }
        // The narrowing cast checks nothing: 300 would become 44 in a uint8_t. It relies on
        // IntFromValue having refused numbers outside the range from Describe.
        out = static_cast<T>(n);
        return true;
    }
};

template <typename T>
requires std::floating_point<T>
struct FieldTraits<T> {
    static FieldType Describe() {
        return reflect_detail::Simple<T>(std::is_same_v<T, float> ? FieldKind::Float : FieldKind::Double);
    }
    // Both widths travel as double. A float widens exactly, so reading a field and writing the
    // same Value back keeps its number.
    static Value ToValue(T v) { return Value(static_cast<double>(v)); }
    static bool FromValue(const Value& v, T& out, const FieldType& type, std::string* error) {
        double d = 0;
        if (!reflect_detail::NumberFromValue(v, type, d, error)) {
            return false;
        }
        // Rounds to the precision of T, so 0.1 written to a float field reads back as about
        // 0.100000001.
        out = static_cast<T>(d);
        return true;
    }
};

// Values held as they are in the Value.
template <typename T, FieldKind K>
struct DirectFieldTraits {
    static FieldType Describe() { return reflect_detail::Simple<T>(K); }
    static Value ToValue(const T& v) { return Value(v); }
    // Needs a Value holding exactly T; there is no conversion between kinds, so a vec3 field does
    // not take a vec2.
    static bool FromValue(const Value& v, T& out, const FieldType& type, std::string* error) {
        if (const T* held = v.As<T>()) {
            out = *held;
            return true;
        }
        return reflect_detail::Mismatch(type, v, error);
    }
};

template <>
struct FieldTraits<std::string> : DirectFieldTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<glm::vec2> : DirectFieldTraits<glm::vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<glm::vec3> : DirectFieldTraits<glm::vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<glm::vec4> : DirectFieldTraits<glm::vec4, FieldKind::Vec4> {};
template <>
struct FieldTraits<glm::quat> : DirectFieldTraits<glm::quat, FieldKind::Quat> {};

template <>
struct FieldTraits<Color> {
    static FieldType Describe() { return reflect_detail::Simple<Color>(FieldKind::Color); }
    // A colour travels as a plain vec4, as a Rect does, so the Value alone does not tell them
    // apart and the field's kind has to. This shared form is what lets TypeBuilder::As relabel a
    // vec4 field without changing its accessors.
    static Value ToValue(const Color& v) { return Value(v.ToVec4()); }
    static bool FromValue(const Value& v, Color& out, const FieldType& type, std::string* error) {
        if (const glm::vec4* held = v.As<glm::vec4>()) {
            out = Color(*held);
            return true;
        }
        return reflect_detail::Mismatch(type, v, error);
    }
};

template <>
struct FieldTraits<Rect> {
    static FieldType Describe() { return reflect_detail::Simple<Rect>(FieldKind::Rect); }
    static Value ToValue(const Rect& v) { return Value(glm::vec4(v.x, v.y, v.width, v.height)); }
    static bool FromValue(const Value& v, Rect& out, const FieldType& type, std::string* error) {
        if (const glm::vec4* held = v.As<glm::vec4>()) {
            // Must mirror the packing in ToValue: z and w are the width and height, not the far
            // corner. A Rect at 1, 2 sized 30 by 40 travels as (1, 2, 30, 40).
            out = Rect(held->x, held->y, held->z, held->w);
            return true;
        }
        return reflect_detail::Mismatch(type, v, error);
    }
};

template <>
struct FieldTraits<AssetRef> {
    static FieldType Describe() { return reflect_detail::Simple<AssetRef>(FieldKind::AssetRef); }
    static Value ToValue(const AssetRef& v) { return Value(v.name); }
    static bool FromValue(const Value& v, AssetRef& out, const FieldType& type, std::string* error) {
        // An empty Value means no asset and clears the name instead of being refused as a
        // mismatch.
        if (v.IsEmpty()) {
            out.name.clear();
            return true;
        }
        if (const std::string* name = v.As<std::string>()) {
            out.name = *name;
            return true;
        }
        return reflect_detail::Mismatch(type, v, error);
    }
};

template <typename E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    using Underlying = std::underlying_type_t<E>;
    static FieldType Describe() {
        // Starts from the underlying type to get its integer range, then replaces the kind. An
        // enum over uint8_t therefore keeps 0 to 255 even if its named values stop at 3.
        FieldType type = FieldTraits<Underlying>::Describe();
        type.kind = FieldKind::Enum;
        // Stores the slot's address, not its content, so the enum may be registered after the
        // field that uses it.
        type.enumSlot = &EnumSlot<E>::info;
        return type;
    }
    // Gives the number, not the name, so values without a named entry survive a read.
    static Value ToValue(E v) { return Value(static_cast<std::int64_t>(v)); }
    static bool FromValue(const Value& v, E& out, const FieldType& type, std::string* error) {
        std::int64_t n = 0;
        if (!reflect_detail::IntFromValue(v, type, n, error)) {
            return false;
        }
        out = static_cast<E>(n);
        return true;
    }
};

template <typename E>
struct FieldTraits<std::vector<E>> {
    static FieldType Describe() {
        FieldType type;
        type.kind = FieldKind::List;
        // Describes the element recursively, so a vector of vectors of float becomes
        // list<list<float>>. The element is const and shared by copies of this FieldType.
        type.element = std::make_shared<const FieldType>(FieldTraits<E>::Describe());
        return type;
    }
    static Value ToValue(const std::vector<E>& list) {
        ValueList out;
        out.items.reserve(list.size());
        for (const auto& item : list) {
            // E(item) makes a real E even where iteration yields a proxy, as std::vector<bool>
            // may.
            out.items.push_back(FieldTraits<E>::ToValue(E(item)));
        }
        return Value(std::move(out));
    }
    static bool FromValue(const Value& v, std::vector<E>& out, const FieldType& type, std::string* error);
};

// Any other class is a nested struct, described by its own registration. Object references say
// they are none (their traits live above this library, in engine/scene/ObjectFields.h).
template <typename S>
requires(std::is_class_v<S> && !requires { typename S::ReflectsAsObjectReference; }) struct FieldTraits<S> {
    // Any class without closer traits lands here, registered or not. Only the slot's address is
    // taken, so S may register later; until then Type() returns null.
    static FieldType Describe() {
        FieldType type;
        type.kind = FieldKind::Struct;
        type.typeSlot = &TypeSlot<S>::info;
        return type;
    }
    static Value ToValue(const S& v) { return reflect_detail::StructToValue(TypeSlot<S>::info, &v); }
    static bool FromValue(const Value& v, S& out, const FieldType& type, std::string* error) {
        // Works on out in place. Keeping the old value after a refusal is up to the caller, and
        // SetMember does so by converting a copy.
        return reflect_detail::StructFromValue(type.Type(), &out, v, error);
    }
};

namespace reflect_detail {
// The list conversion returns this result as its own, so it has to be false.
bool ListItemError(std::size_t index, std::string* error);
bool NotAList(const FieldType& type, const Value& value, std::string* error);
}  // namespace reflect_detail

template <typename E>
bool FieldTraits<std::vector<E>>::FromValue(const Value& v, std::vector<E>& out, const FieldType& type,
                                            std::string* error) {
    const ValueList* list = v.As<ValueList>();
    if (!list) {
        return reflect_detail::NotAList(type, v, error);
    }
    // Built aside and moved into out only once every item has converted, so a bad third item does
    // not leave a list with two new entries.
    std::vector<E> result;
    result.reserve(list->items.size());
    for (std::size_t i = 0; i < list->items.size(); ++i) {
        // Each item starts from a default E, not from the old element at the same index, so a
        // struct item that carries only some fields does not inherit the others from the previous
        // list.
        E item{};
        if (!FieldTraits<E>::FromValue(list->items[i], item, *type.element, error)) {
            return reflect_detail::ListItemError(i, error);
        }
        result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
}

}  // namespace engine
