/*
 * Turns kinds, enum entries and whole field types into text, and looks up enum entries.
 * FieldType::Describe builds on FieldKindName and adds the element, type or enum name, reading the
 * slots when called, so its text depends on what has registered by then.
 */
#include "engine/reflect/FieldType.h"

#include "engine/reflect/TypeInfo.h"

namespace engine {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::Double:
            return "double";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec2:
            return "vec2";
        case FieldKind::Vec3:
            return "vec3";
        case FieldKind::Vec4:
            return "vec4";
        case FieldKind::Quat:
            return "quat";
        case FieldKind::Color:
            return "color";
        case FieldKind::Rect:
            return "rect";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::ObjectRef:
            return "ref";
        case FieldKind::AssetRef:
            return "asset";
        case FieldKind::List:
            return "list";
        case FieldKind::Struct:
            return "struct";
    }
    // Reached only by a number cast to FieldKind that matches no enumerator. With no default case
    // above, compilers can warn when a new kind lacks a name.
    return "?";
}

// An exact, case-sensitive match. The result points into entries_, so it must not outlive this
// EnumInfo.
const EnumInfo::Entry* EnumInfo::FindByName(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// When two names share a value, the one listed first wins. Null for an unnamed value is what makes
// Admits refuse it under NamedOnly.
const EnumInfo::Entry* EnumInfo::FindByValue(std::int64_t value) const {
    for (const Entry& entry : entries_) {
        if (entry.value == value) {
            return &entry;
        }
    }
    return nullptr;
}

std::string EnumInfo::NameList() const {
    std::string out;
    for (const Entry& entry : entries_) {
        if (!out.empty()) {
            out += ", ";
        }
        out += entry.name;
    }
    return out;
}

std::string FieldType::Describe() const {
    std::string out = FieldKindName(kind);
    switch (kind) {
        case FieldKind::List:
            // Recurses, so a list of Transform references reads "list<ref<Transform>>".
            return out + "<" + (element ? element->Describe() : std::string("?")) + ">";
        case FieldKind::ObjectRef:
        case FieldKind::Struct:
            // A slot whose type has not registered yet gives "ref<?>" or "struct<?>" instead of
            // dereferencing null.
            return out + "<" + (Type() ? std::string(Type()->Name()) : std::string("?")) + ">";
        case FieldKind::Enum:
            return Enum() ? out + "<" + std::string(Enum()->Name()) + ">" : out;
        default:
            return out;
    }
}

}  // namespace engine
