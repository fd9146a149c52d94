#pragma once

#include "engine/reflect/FieldType.h"
#include "engine/reflect/Value.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Object;
class TypeInfo;
template <typename T>
class TypeBuilder;

// One reflected field or property of a type. The accessors are plain function pointers made
// for the member at registration, with the member pointer (or getter and setter) kept inside
// the FieldInfo, so an access is one indirect call without allocation for numeric kinds.
//
// The instance pointer handed to Get and Set is the address of the engine::Object for types
// derived from Object (pass the Object*, never a pointer to a derived class converted to void*),
// and the struct's own address for plain structs.
class FieldInfo {
  public:
    using GetFn = Value (*)(const void* instance, const FieldInfo& field);
    using SetFn = bool (*)(void* instance, const Value& value, const FieldInfo& field, std::string* error);

    std::string_view Name() const { return name_; }
    const FieldType& Type() const { return type_; }
    FieldKind Kind() const { return type_.kind; }
    FieldAccess Access() const { return access_; }
    FieldFlags Flags() const { return flags_; }
    bool IsReadOnly() const { return access_ == FieldAccess::ReadOnly; }
    // Saved to JSON, loaded from it and copied by instantiation.
    bool IsSerialized() const {
        return access_ == FieldAccess::ReadWrite && !HasFlag(flags_, FieldFlags::Transient);
    }
    // The type that declared the field (a base of the type it was found through).
    const TypeInfo& Owner() const { return *owner_; }

    Value Get(const void* instance) const { return get_(instance, *this); }
    Value Get(const Object& object) const { return get_(static_cast<const void*>(&object), *this); }
    // False, with the problem in *error, when the field is read-only or the value does not fit.
    bool Set(void* instance, const Value& value, std::string* error = nullptr) const;
    bool Set(Object& object, const Value& value, std::string* error = nullptr) const {
        return Set(static_cast<void*>(&object), value, error);
    }

    // Used by TypeBuilder: the accessor's own data (a member pointer, a getter/setter pair).
    static constexpr std::size_t kPayloadSize = 48;
    template <typename T>
    const T& Payload() const {
        static_assert(sizeof(T) <= kPayloadSize && std::is_trivially_copyable_v<T>);
        return *std::launder(reinterpret_cast<const T*>(payload_));
    }

    FieldInfo(std::string name, FieldType type, FieldAccess access, FieldFlags flags, GetFn get, SetFn set)
        : name_(std::move(name)),
          type_(std::move(type)),
          access_(access),
          flags_(flags),
          get_(get),
          set_(set) {}

    template <typename T>
    void StorePayload(const T& data) {
        static_assert(sizeof(T) <= kPayloadSize && alignof(T) <= 16 && std::is_trivially_copyable_v<T>);
        new (payload_) T(data);
    }

  private:
    friend class TypeRegistry;
    template <typename T>
    friend class TypeBuilder;

    std::string name_;
    FieldType type_;
    FieldAccess access_;
    FieldFlags flags_;
    GetFn get_;
    SetFn set_;
    const TypeInfo* owner_ = nullptr;
    alignas(16) unsigned char payload_[kPayloadSize] = {};
};

}  // namespace engine
