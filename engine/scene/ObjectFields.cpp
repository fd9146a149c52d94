/*
 * Reports a reference of the wrong type, returning false so that FromValue can return the call
 * directly.
 */
#include "engine/scene/ObjectFields.h"

#include "engine/core/Log.h"

namespace engine::reflect_detail {

bool WrongObjectType(const FieldType& type, const Object& object, std::string* error) {
    if (error) {
        *error = Concat("expects ", type.Describe(), ", got object '", object.name(), "' of another type");
    }
    return false;
}

}  // namespace engine::reflect_detail
