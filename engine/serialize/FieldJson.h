#pragma once

#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace engine {

class Object;

// Ordered, so saved files keep the order fields are declared in.
using Json = nlohmann::ordered_json;

// Where a value failed to load: the path inside the value ("", "[2]", ".spring.stiffness") and
// what was wrong with it. The caller puts the field's own path in front.
struct JsonFieldError {
    std::string path;
    std::string problem;
};

// References are written {"ref": <id>}, ids being local to one file; these map ids to objects.
class JsonReferenceReader {
  public:
    virtual ~JsonReferenceReader() = default;
    // The object with this id fitting the field's target type, or false with the problem.
    virtual bool Resolve(std::int64_t id, const FieldType& type, Object*& out, std::string& problem) = 0;
};

class JsonReferenceWriter {
  public:
    virtual ~JsonReferenceWriter() = default;
    // {"ref": id} for an object inside what is being saved; null for none or one outside.
    virtual Json Write(const Object* object, const FieldType& type) = 0;
};

// Reads `json` as a value of `type`. Everything is checked against the type (kind, arity, integer
// range, enum names, struct field names); references go through `refs`, and without a reader any
// non-null reference is an error.
bool ValueFromJson(const Json& json, const FieldType& type, JsonReferenceReader* refs, Value& out,
                   JsonFieldError& error);

// The JSON form of a value read from a field of `type`. Floats are written in their shortest
// form that reads back to the same float.
Json ValueToJson(const Value& value, const FieldType& type, JsonReferenceWriter* refs);

// Every key of `object` must name a serialized field of `type`; each is set on the instance. Fields
// missing from the object keep their value. Stops at the first error.
bool FieldsFromJson(const Json& object, const TypeInfo& type, void* instance, JsonReferenceReader* refs,
                    JsonFieldError& error);

// The serialized fields of an instance as a JSON object, in declaration order.
Json FieldsToJson(const TypeInfo& type, const void* instance, JsonReferenceWriter* refs);

// A JSON value's kind for error messages: "string", "number", "object", ...
const char* JsonKindName(const Json& json);

}  // namespace engine
