/*
 * Converts between JSON and reflected field values, in both directions, with the FieldType
 * deciding how each value is read or written. FieldsFromJson looks up each key, has ValueFromJson
 * check and build a Value, and then sets it on the instance; FieldsToJson gets each serialized
 * field and passes it to ValueToJson. Lists and structs recurse through the same two value
 * functions. A failed read returns false and fills a shared JsonFieldError, whose path is built
 * from the inside out: the innermost reader names its own step and each enclosing level puts its
 * step in front.
 */
#include "engine/serialize/FieldJson.h"

#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/reflect/FieldTraits.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Returns false so that a reader can report and leave in one statement. The path is left alone, so
// a caller that has a step to name sets it separately.
bool Fail(JsonFieldError& error, std::string problem) {
    error.problem = std::move(problem);
    return false;
}

bool Expect(JsonFieldError& error, const FieldType& type, const Json& json) {
    return Fail(error, Concat("expects ", type.Describe(), ", got ", JsonKindName(json)));
}

// Fills out from a JSON array whose length lies between minCount and maxCount; out must have room
// for maxCount floats. Elements absent from a shorter array leave their slots as the caller
// initialised them, which is how defaults get through.
bool ReadFloats(const Json& json, std::size_t minCount, std::size_t maxCount, float* out,
                const FieldType& type, JsonFieldError& error) {
    if (!json.is_array() || json.size() < minCount || json.size() > maxCount) {
        std::string count = minCount == maxCount ? Concat(minCount) : Concat(minCount, " or ", maxCount);
        return Fail(error,
                    Concat("expects ", type.Describe(), " as an array of ", count, " numbers, got ",
                           json.is_array() ? Concat("an array of ", json.size()) : JsonKindName(json)));
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        const Json& item = json[i];
        if (!item.is_number()) {
            error.path = Concat("[", i, "]");
            return Fail(error, Concat("expects a number, got ", JsonKindName(item)));
        }
        double d = item.get<double>();
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // rejected too. 1e39 is a valid double but exceeds the largest float, about 3.4e38, and
        // fails here before the narrowing cast.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
            error.path = Concat("[", i, "]");
            return Fail(error, Concat("value ", d, " is out of range for float"));
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Gathers the accepted JSON forms into one raw Value and leaves the conversion and its checks
// against the type to IntFromValue, which writes its message straight into error.problem.
bool ReadInt(const Json& json, const FieldType& type, Value& out, JsonFieldError& error) {
    Value raw;
    // Must come before the is_number_integer test, which is also true for unsigned numbers. The
    // library parses non-negative integers as unsigned, so a plain 5 takes this branch and -5 the
    // next.
    if (json.is_number_unsigned()) {
        auto u = json.get<std::uint64_t>();
        // Checked before the cast, since 9223372036854775808 (2^63) would otherwise turn into a
        // negative int64 and could pass for a legitimate value.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return Fail(error, Concat("value ", u, " is out of range ", type.minInt, "..", type.maxInt));
        }
        raw = Value(static_cast<std::int64_t>(u));
    } else if (json.is_number_integer()) {
        raw = Value(json.get<std::int64_t>());
    } else if (json.is_number_float()) {
        raw = Value(json.get<double>());
    } else if (json.is_string() && type.kind == FieldKind::Enum) {
        // Enums may be given by name as well as by number; for a plain Int a string is a kind
        // mismatch.
        raw = Value(json.get<std::string>());
    } else {
        return Expect(error, type, json);
    }
    std::int64_t n = 0;
    if (!reflect_detail::IntFromValue(raw, type, n, &error.problem)) {
        return false;
    }
    out = Value(n);
    return true;
}

// Null is accepted even without a reader, because there is nothing to resolve. Any other form has
// its shape checked first, so malformed JSON is reported as such whether or not refs is present.
bool ReadReference(const Json& json, const FieldType& type, JsonReferenceReader* refs, Value& out,
                   JsonFieldError& error) {
    if (json.is_null()) {
        out = Value(static_cast<Object*>(nullptr));
        return true;
    }
    // The size test rejects objects with extra keys beside "ref". The contains test has to precede
    // the indexing, because operator[] on a const Json requires the key to exist.
    if (!json.is_object() || json.size() != 1 || !json.contains("ref") || !json["ref"].is_number_integer()) {
        return Fail(error, Concat("expects ", type.Describe(), " as null or {\"ref\": <id>}, got ",
                                  JsonKindName(json)));
    }
    if (!refs) {
        return Fail(error, "references cannot be resolved here");
    }
    Object* object = nullptr;
    std::string problem;
    if (!refs->Resolve(json["ref"].get<std::int64_t>(), type, object, problem)) {
        return Fail(error, problem);
    }
    out = Value(object);
    return true;
}

// Builds the whole list locally and moves it into out at the end, so a bad element leaves out
// unchanged. The type must have its element set, as it is dereferenced for each item.
bool ReadList(const Json& json, const FieldType& type, JsonReferenceReader* refs, Value& out,
              JsonFieldError& error) {
    if (!json.is_array()) {
        return Expect(error, type, json);
    }
    ValueList list;
    list.items.resize(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (!ValueFromJson(json[i], *type.element, refs, list.items[i], error)) {
            // The nested call has cleared the path and filled in its own part, so this step goes
            // in front: a failure at ".x" inside the third item becomes "[2].x".
            error.path = Concat("[", i, "]", error.path);
            return false;
        }
    }
    out = Value(std::move(list));
    return true;
}

// Result slots run parallel to info->Fields(), the same layout ValueToJson expects. A field the
// JSON doesn't mention keeps a default-constructed Value in its slot.
bool ReadStruct(const Json& json, const FieldType& type, JsonReferenceReader* refs, Value& out,
                JsonFieldError& error) {
    const TypeInfo* info = type.Type();
    if (!info) {
        return Fail(error, "struct type is not registered");
    }
    if (!json.is_object()) {
        return Expect(error, type, json);
    }
    const auto& fields = info->Fields();
    ValueStruct result;
    result.fields.resize(fields.size());
    for (const auto& [key, item] : json.items()) {
        std::size_t index = 0;
        while (index < fields.size() && fields[index]->Name() != key) {
            ++index;
        }
        // The two causes get different messages: a key matching no field at all, and a field that
        // exists but is not serialized. The index test comes first, guarding the access to
        // fields[index].
        if (index == fields.size() || !fields[index]->IsSerialized()) {
            error.path = "." + key;
            return Fail(error, index == fields.size() ? Concat("unknown field of ", info->Name())
                                                      : std::string("is not a saved field"));
        }
        if (!ValueFromJson(item, fields[index]->Type(), refs, result.fields[index], error)) {
            error.path = "." + key + error.path;
            return false;
        }
    }
    out = Value(std::move(result));
    return true;
}

// The shortest decimal that reads back to the same float, as a double JSON keeps exactly.
// JSON has no infinities (a step key of an animation curve has infinite tangents), so the
// non-finite values travel as the strings "Infinity", "-Infinity" and "NaN".
Json NonFiniteJson(double d) {
    return Json(std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity");
}

// Matches the three exact strings that NonFiniteJson produces. Returns false for anything else
// without touching out or reporting an error, so the caller can go on to try an ordinary number.
bool ReadNonFinite(const Json& json, double& out) {
    if (!json.is_string()) {
        return false;
    }
    const std::string& text = json.get_ref<const std::string&>();
    if (text == "Infinity") {
        out = std::numeric_limits<double>::infinity();
    } else if (text == "-Infinity") {
        out = -std::numeric_limits<double>::infinity();
    } else if (text == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
    } else {
        return false;
    }
    return true;
}

// Widening 0.1f directly would give 0.10000000149011612 in the file. Printing the float in its
// shortest form, "0.1", and parsing that as a double gives 0.1, which still narrows back to the
// same float.
Json FloatJson(float f) {
    if (!std::isfinite(f)) {
        return NonFiniteJson(f);
    }
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), f);
    // The directly widened value is the fallback if formatting fails; it is exact, only longer
    // when printed.
    double d = f;
    if (ec == std::errc()) {
        std::from_chars(buffer, end, d);
    }
    return Json(d);
}

// Expects values to point at N consecutive floats, such as the x member of a glm vector.
template <int N>
Json FloatArray(const float* values) {
    Json out = Json::array();
    for (int i = 0; i < N; ++i) {
        out.push_back(FloatJson(values[i]));
    }
    return out;
}

}  // namespace

const char* JsonKindName(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

// Each branch assigns out only once its value has been read completely, so on failure out keeps
// what it had. The error's problem text is meaningful only when this returns false.
bool ValueFromJson(const Json& json, const FieldType& type, JsonReferenceReader* refs, Value& out,
                   JsonFieldError& error) {
    // Cleared on every call, nested ones included, which lets callers prepend their step to
    // whatever path comes back.
    error.path.clear();
    switch (type.kind) {
        case FieldKind::Bool:
            if (!json.is_boolean()) {
                return Expect(error, type, json);
            }
            out = Value(json.get<bool>());
            return true;
        case FieldKind::Int:
        case FieldKind::Enum:
            return ReadInt(json, type, out, error);
        case FieldKind::Float:
        case FieldKind::Double: {
            double d = 0;
            // Tried before the number check because infinities and NaN arrive as strings, which
            // is_number would refuse.
            if (ReadNonFinite(json, d)) {
                out = Value(d);
                return true;
            }
            if (!json.is_number()) {
                return Expect(error, type, json);
            }
            d = json.get<double>();
            // Only Float is limited to the float range; a Double field accepts 1e39.
            if (type.kind == FieldKind::Float && !(std::fabs(d) <= std::numeric_limits<float>::max())) {
                return Fail(error, Concat("value ", d, " is out of range for float"));
            }
            out = Value(d);
            return true;
        }
        case FieldKind::String:
            if (!json.is_string()) {
                return Expect(error, type, json);
            }
            out = Value(json.get<std::string>());
            return true;
        case FieldKind::AssetRef:
            if (json.is_null()) {
                // Null and the empty string both mean no asset here; ValueToJson writes an empty
                // name back as null.
                out = Value(std::string());
                return true;
            }
            if (!json.is_string()) {
                return Expect(error, type, json);
            }
            out = Value(json.get<std::string>());
            return true;
        case FieldKind::Vec2: {
            glm::vec2 v(0.0f);
            if (!ReadFloats(json, 2, 2, &v.x, type, error)) {
                return false;
            }
            out = Value(v);
            return true;
        }
        case FieldKind::Vec3: {
            glm::vec3 v(0.0f);
            if (!ReadFloats(json, 3, 3, &v.x, type, error)) {
                return false;
            }
            out = Value(v);
            return true;
        }
        case FieldKind::Vec4:
        case FieldKind::Rect:
        case FieldKind::Color: {
            // A colour may leave out alpha, which is then opaque.
            glm::vec4 v(0.0f, 0.0f, 0.0f, 1.0f);
            // With three numbers the fourth component keeps its initial 1, so the colour [1, 0, 0]
            // reads as (1, 0, 0, 1). Vec4 and Rect must supply all four.
            if (!ReadFloats(json, type.kind == FieldKind::Color ? 3 : 4, 4, &v.x, type, error)) {
                return false;
            }
            out = Value(v);
            return true;
        }
        case FieldKind::Quat: {
            // A rotation may also be written as {"euler": [x, y, z]} in degrees. ValueToJson
            // writes the four-number form, so this one is for input only.
            if (json.is_object() && json.size() == 1 && json.contains("euler")) {
                glm::vec3 degrees(0.0f);
                // A temporary Vec3 type makes a length error describe three numbers rather than a
                // quaternion.
                FieldType vec3;
                vec3.kind = FieldKind::Vec3;
                if (!ReadFloats(json["euler"], 3, 3, &degrees.x, vec3, error)) {
                    error.path = ".euler" + error.path;
                    return false;
                }
                out = Value(EulerToQuat(degrees));
                return true;
            }
            float xyzw[4] = {0, 0, 0, 1};
            if (!ReadFloats(json, 4, 4, xyzw, type, error)) {
                return false;
            }
            // JSON holds x, y, z, w while the glm constructor takes w first, so [0, 0, 0, 1]
            // becomes the identity.
            out = Value(glm::quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]));
            return true;
        }
        case FieldKind::ObjectRef:
            return ReadReference(json, type, refs, out, error);
        case FieldKind::List:
            return ReadList(json, type, refs, out, error);
        case FieldKind::Struct:
            return ReadStruct(json, type, refs, out, error);
    }
    // Reached only by a kind without a case above; each case returns on its own.
    return Fail(error, "unsupported field kind");
}

// Doesn't report errors: a scalar, vector or reference whose Value holds another type is written
// as null, a list as an empty array and a struct as an empty object.
Json ValueToJson(const Value& value, const FieldType& type, JsonReferenceWriter* refs) {
    switch (type.kind) {
        case FieldKind::Bool:
            return value.As<bool>() ? Json(*value.As<bool>()) : Json(nullptr);
        case FieldKind::Int:
            return value.As<std::int64_t>() ? Json(*value.As<std::int64_t>()) : Json(nullptr);
        case FieldKind::Enum: {
            const std::int64_t* n = value.As<std::int64_t>();
            if (!n) {
                return Json(nullptr);
            }
            const EnumInfo* names = type.Enum();
            const EnumInfo::Entry* entry = names ? names->FindByValue(*n) : nullptr;
            // Falls back to the number when no name matches the value, and ReadInt takes either
            // form.
            return entry ? Json(entry->name) : Json(*n);
        }
        case FieldKind::Float: {
            double d = 0;
            return value.AsNumber(d) ? FloatJson(static_cast<float>(d)) : Json(nullptr);
        }
        case FieldKind::Double: {
            double d = 0;
            if (!value.AsNumber(d)) {
                return Json(nullptr);
            }
            return std::isfinite(d) ? Json(d) : NonFiniteJson(d);
        }
        case FieldKind::String:
            return value.As<std::string>() ? Json(*value.As<std::string>()) : Json(nullptr);
        case FieldKind::AssetRef: {
            const std::string* name = value.As<std::string>();
            return name && !name->empty() ? Json(*name) : Json(nullptr);
        }
        case FieldKind::Vec2:
            return value.As<glm::vec2>() ? FloatArray<2>(&value.As<glm::vec2>()->x) : Json(nullptr);
        case FieldKind::Vec3:
            return value.As<glm::vec3>() ? FloatArray<3>(&value.As<glm::vec3>()->x) : Json(nullptr);
        case FieldKind::Vec4:
        case FieldKind::Color:
        case FieldKind::Rect:
            return value.As<glm::vec4>() ? FloatArray<4>(&value.As<glm::vec4>()->x) : Json(nullptr);
        case FieldKind::Quat: {
            const glm::quat* q = value.As<glm::quat>();
            if (!q) {
                return Json(nullptr);
            }
            const float xyzw[4] = {q->x, q->y, q->z, q->w};
            return FloatArray<4>(xyzw);
        }
        case FieldKind::ObjectRef: {
            Object* const* object = value.As<Object*>();
            // Null is written for an empty reference and also when no writer was passed; otherwise
            // the writer decides the form.
            return object && *object && refs ? refs->Write(*object, type) : Json(nullptr);
        }
        case FieldKind::List: {
            Json out = Json::array();
            if (const ValueList* list = value.As<ValueList>()) {
                for (const Value& item : list->items) {
                    out.push_back(ValueToJson(item, *type.element, refs));
                }
            }
            return out;
        }
        case FieldKind::Struct: {
            Json out = Json::object();
            const ValueStruct* fields = value.As<ValueStruct>();
            const TypeInfo* info = type.Type();
            // Values and field descriptions are paired by index below, so differing counts would
            // match values with the wrong fields or read past the end.
            if (!fields || !info || fields->fields.size() != info->Fields().size()) {
                return out;
            }
            for (std::size_t i = 0; i < fields->fields.size(); ++i) {
                const FieldInfo& field = *info->Fields()[i];
                if (field.IsSerialized()) {
                    out[std::string(field.Name())] = ValueToJson(fields->fields[i], field.Type(), refs);
                }
            }
            return out;
        }
    }
    return Json(nullptr);
}

// Fields are set one at a time as they are read, so those before a failing key have already
// changed on the instance when this returns false.
bool FieldsFromJson(const Json& object, const TypeInfo& type, void* instance, JsonReferenceReader* refs,
                    JsonFieldError& error) {
    error.path.clear();
    if (!object.is_object()) {
        return Fail(error, Concat("expects an object of fields, got ", JsonKindName(object)));
    }
    for (const auto& [key, item] : object.items()) {
        const FieldInfo* field = type.FindField(key);
        if (!field || !field->IsSerialized()) {
            error.path = key;
            return Fail(error, field ? std::string("is not a saved field")
                                     : Concat("unknown field of ", type.Name()));
        }
        Value value;
        if (!ValueFromJson(item, field->Type(), refs, value, error)) {
            // No dot is added before the outermost key, while nested steps bring their own:
            // "spring" and ".stiffness" join as "spring.stiffness".
            error.path = key + error.path;
            return false;
        }
        std::string problem;
        // A value that fits the field's type can still be refused by the field itself, in which
        // case its message is reported under the key.
        if (!field->Set(instance, value, &problem)) {
            error.path = key;
            return Fail(error, problem);
        }
    }
    return true;
}

Json FieldsToJson(const TypeInfo& type, const void* instance, JsonReferenceWriter* refs) {
    Json out = Json::object();
    for (const FieldInfo* field : type.Fields()) {
        if (field->IsSerialized()) {
            out[std::string(field->Name())] = ValueToJson(field->Get(instance), field->Type(), refs);
        }
    }
    return out;
}

}  // namespace engine
