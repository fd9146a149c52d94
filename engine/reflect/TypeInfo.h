#pragma once

#include "engine/reflect/FieldInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class TypeFlags : std::uint8_t {
    None = 0,
    Abstract = 1,   // no factory: Component, Behaviour, script-only bases
    Object = 2,     // derives from engine::Object; instances are addressed by their Object*
    Component = 4,  // derives from engine::Component; may appear in a node's component list
    Struct = 8,     // a plain value type nested in fields
};

inline TypeFlags operator|(TypeFlags a, TypeFlags b) {
    return static_cast<TypeFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
inline bool HasFlag(TypeFlags set, TypeFlags flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

// The run-time description of a reflected type: its name, base, fields and how to make one.
// Built once by TypeRegistry::Register and immutable afterwards.
class TypeInfo {
  public:
    using Factory = Object* (*)();

    std::string_view Name() const { return name_; }
    const TypeInfo* Base() const { return base_; }
    TypeFlags Flags() const { return flags_; }
    bool IsAbstract() const { return HasFlag(flags_, TypeFlags::Abstract); }
    bool IsObject() const { return HasFlag(flags_, TypeFlags::Object); }
    bool IsComponent() const { return HasFlag(flags_, TypeFlags::Component); }
    bool IsStruct() const { return HasFlag(flags_, TypeFlags::Struct); }

    // Fields this type declares itself, in registration order.
    const std::vector<FieldInfo>& OwnFields() const { return ownFields_; }
    // Every field including inherited ones, base fields first.
    const std::vector<const FieldInfo*>& Fields() const { return allFields_; }
    // Searches this type and its bases; a derived field hides a base field of the same name.
    const FieldInfo* FindField(std::string_view name) const;

    // True for the type itself and every type derived from `other`.
    bool IsSubclassOf(const TypeInfo& other) const;

    bool CanCreate() const { return factory_ != nullptr; }
    // A default instance, or null for abstract types and structs. O is Object or a base of this
    // type that derives from Object (Component for a component type).
    template <typename O = Object>
    std::unique_ptr<O> Create() const {
        return std::unique_ptr<O>(factory_ ? static_cast<O*>(factory_()) : nullptr);
    }

  private:
    friend class TypeRegistry;
    template <typename T>
    friend class TypeBuilder;

    std::string name_;
    const TypeInfo* base_ = nullptr;
    TypeFlags flags_ = TypeFlags::None;
    Factory factory_ = nullptr;
    std::vector<FieldInfo> ownFields_;
    std::vector<const FieldInfo*> allFields_;
};

}  // namespace engine
