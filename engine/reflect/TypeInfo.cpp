/*
 * Answers name and ancestry queries on a finished type description and gates writes to its fields.
 */
#include "engine/reflect/TypeInfo.h"

#include "engine/reflect/FieldTraits.h"

namespace engine {

bool FieldInfo::Set(void* instance, const Value& value, std::string* error) const {
    if (access_ == FieldAccess::ReadOnly) {
        if (error) {
            *error = "is read-only";
        }
        return false;
    }
    return set_(instance, value, *this, error);
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    // Inherited fields are already merged in here with redeclared ones replaced, so no walk up the
    // bases is needed.
    for (const FieldInfo* field : allFields_) {
        if (field->Name() == name) {
            return field;
        }
    }
    return nullptr;
}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
    for (const TypeInfo* type = this; type; type = type->base_) {
        if (type == &other) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
