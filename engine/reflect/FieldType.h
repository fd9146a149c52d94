#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TypeInfo;

enum class FieldKind : std::uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Rect,
    Enum,
    ObjectRef,  // weak handle to a Node, Transform or Component type
    AssetRef,   // an asset named by its name
    List,
    Struct,
};

// "bool", "int", "float", ..., as used in error messages and the Lua API reference.
const char* FieldKindName(FieldKind kind);

// Which numbers a field of the enum holds: only its named values, or any integer of its C++
// range, for an enum whose unnamed values have a meaning of their own (an authored code that
// does nothing, kept as written).
enum class EnumValues : std::uint8_t { NamedOnly, AnyInteger };

// The named values of an enum type. Values need not be contiguous.
class EnumInfo {
  public:
    struct Entry {
        std::string name;
        std::int64_t value;
    };

    EnumInfo(std::string name, std::vector<Entry> entries, EnumValues values = EnumValues::NamedOnly)
        : name_(std::move(name)), entries_(std::move(entries)), values_(values) {}

    std::string_view Name() const { return name_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    EnumValues Values() const { return values_; }
    const Entry* FindByName(std::string_view name) const;
    const Entry* FindByValue(std::int64_t value) const;
    // Whether a field of the enum may hold the number.
    bool Admits(std::int64_t value) const {
        return values_ == EnumValues::AnyInteger || FindByValue(value) != nullptr;
    }
    // "A, B, C": listed in errors so a typo shows what would have been valid.
    std::string NameList() const;

  private:
    std::string name_;
    std::vector<Entry> entries_;
    EnumValues values_;
};

// What a field holds. Object references and structs name their type through a slot that is
// filled when that type registers, so two types may reference each other in any order.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    // Integer range of the C++ member (Int and Enum kinds); values outside it are refused.
    std::int64_t minInt = 0;
    std::int64_t maxInt = 0;
    const TypeInfo* const* typeSlot = nullptr;  // ObjectRef target, Struct type
    const EnumInfo* const* enumSlot = nullptr;  // Enum
    std::shared_ptr<const FieldType> element;   // List

    const TypeInfo* Type() const { return typeSlot ? *typeSlot : nullptr; }
    const EnumInfo* Enum() const { return enumSlot ? *enumSlot : nullptr; }
    // "float", "list<vec3>", "ref<Transform>", "enum<Layer>", "struct<Spring>".
    std::string Describe() const;
};

enum class FieldAccess : std::uint8_t { ReadOnly, ReadWrite };

// How a field takes part beyond Lua access.
enum class FieldFlags : std::uint8_t {
    None = 0,
    // Derived state (a world position computed from local values): visible to scripts, never
    // saved, loaded or copied by instantiation.
    Transient = 1,
    // Template and scene data that scripts do not see (the Lua class leaves it out on purpose).
    ScriptHidden = 2,
};

inline FieldFlags operator|(FieldFlags a, FieldFlags b) {
    return static_cast<FieldFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
inline bool HasFlag(FieldFlags set, FieldFlags flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

}  // namespace engine
