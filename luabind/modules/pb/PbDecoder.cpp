/*
 * Turns a protobuf message into Lua tables by walking its descriptor through reflection, so no
 * generated message class is needed. PbPushMessage visits the fields in descriptor order;
 * PushRepeated builds arrays and maps, while PushSingular and PushElement push one value and call
 * PbPushMessage again for nested messages. Each helper leaves exactly one new value on the Lua
 * stack, and the table-building code relies on that.
 */
#include "luabind/modules/pb/PbDecoder.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <charconv>
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <type_traits>

namespace TvFramework {
namespace {

namespace gp = google::protobuf;
using Field = gp::FieldDescriptor;

// A double holds every integer up to 2^53 = 9007199254740992; 2^53 + 1 would round back to 2^53.
constexpr int64_t kLargestExactInteger = int64_t{1} << 53;

// Pushes 42 as a number but 9007199254740993 as a string. The signed and unsigned checks are
// separate at compile time because comparing an unsigned value with the negative bound would turn
// that bound into a huge positive number.
template <typename Integer>
void PushWide(lua_State* L, Integer value) {
    bool exact = false;
    if constexpr (std::is_signed_v<Integer>) {
        exact = value >= -kLargestExactInteger && value <= kLargestExactInteger;
    } else {
        exact = value <= static_cast<uint64_t>(kLargestExactInteger);
    }
    if (exact) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return;
    }
    // The longest values, -9223372036854775808 and 18446744073709551615, take 20 characters, so
    // the buffer suffices. to_chars writes no terminator, hence the explicit length.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    lua_pushlstring(L, digits, static_cast<size_t>(result.ptr - digits));
}

// Declared values are pushed by name, so scripts see enum fields as strings.
void PushEnum(lua_State* L, const gp::EnumDescriptor& type, int number) {
    // An open (proto3) enum may carry a number it does not declare: keep the number.
    if (const gp::EnumValueDescriptor* value = type.FindValueByNumber(number)) {
        lua_pushlstring(L, value->name().data(), value->name().size());
    } else {
        lua_pushnumber(L, number);
    }
}

// Passes the length because a bytes field may contain zero bytes.
void PushString(lua_State* L, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
}

// Also reads the key and the value of a map entry. The getter must match cpp_type, since protobuf
// treats a mismatch as a fatal error.
void PushSingular(lua_State* L, const gp::Message& m, const gp::Reflection& r, const Field& f) {
    switch (f.cpp_type()) {
        case Field::CPPTYPE_INT32:
            lua_pushnumber(L, r.GetInt32(m, &f));
            return;
        case Field::CPPTYPE_INT64:
            PushWide(L, r.GetInt64(m, &f));
            return;
        case Field::CPPTYPE_UINT32:
            lua_pushnumber(L, r.GetUInt32(m, &f));
            return;
        case Field::CPPTYPE_UINT64:
            PushWide(L, r.GetUInt64(m, &f));
            return;
        case Field::CPPTYPE_DOUBLE:
            lua_pushnumber(L, r.GetDouble(m, &f));
            return;
        case Field::CPPTYPE_FLOAT:
            lua_pushnumber(L, r.GetFloat(m, &f));
            return;
        case Field::CPPTYPE_BOOL:
            lua_pushboolean(L, r.GetBool(m, &f));
            return;
        case Field::CPPTYPE_ENUM:
            PushEnum(L, *f.enum_type(), r.GetEnumValue(m, &f));
            return;
        case Field::CPPTYPE_STRING: {
            // The returned reference may point into scratch, so scratch must live until the string
            // is pushed.
            std::string scratch;
            PushString(L, r.GetStringReference(m, &f, &scratch));
            return;
        }
        case Field::CPPTYPE_MESSAGE:
            PbPushMessage(L, r.GetMessage(m, &f));
            return;
    }
    lua_pushnil(L);
}

void PushElement(lua_State* L, const gp::Message& m, const gp::Reflection& r, const Field& f, int i) {
    switch (f.cpp_type()) {
        case Field::CPPTYPE_INT32:
            lua_pushnumber(L, r.GetRepeatedInt32(m, &f, i));
            return;
        case Field::CPPTYPE_INT64:
            PushWide(L, r.GetRepeatedInt64(m, &f, i));
            return;
        case Field::CPPTYPE_UINT32:
            lua_pushnumber(L, r.GetRepeatedUInt32(m, &f, i));
            return;
        case Field::CPPTYPE_UINT64:
            PushWide(L, r.GetRepeatedUInt64(m, &f, i));
            return;
        case Field::CPPTYPE_DOUBLE:
            lua_pushnumber(L, r.GetRepeatedDouble(m, &f, i));
            return;
        case Field::CPPTYPE_FLOAT:
            lua_pushnumber(L, r.GetRepeatedFloat(m, &f, i));
            return;
        case Field::CPPTYPE_BOOL:
            lua_pushboolean(L, r.GetRepeatedBool(m, &f, i));
            return;
        case Field::CPPTYPE_ENUM:
            PushEnum(L, *f.enum_type(), r.GetRepeatedEnumValue(m, &f, i));
            return;
        case Field::CPPTYPE_STRING: {
            std::string scratch;
            PushString(L, r.GetRepeatedStringReference(m, &f, i, &scratch));
            return;
        }
        case Field::CPPTYPE_MESSAGE:
            PbPushMessage(L, r.GetRepeatedMessage(m, &f, i));
            return;
    }
    lua_pushnil(L);
}

void PushRepeated(lua_State* L, const gp::Message& m, const gp::Reflection& r, const Field& f) {
    const int count = r.FieldSize(m, &f);
    if (!f.is_map()) {
        lua_createtable(L, count, 0);
        for (int i = 0; i < count; ++i) {
            PushElement(L, m, r, f, i);
            // Protobuf counts elements from 0 and Lua from 1: element 0 lands in t[1].
            lua_rawseti(L, -2, i + 1);
        }
        return;
    }
    // A map field is a repeated list of entry messages, each with a key and a value field. Keys
    // follow the same rules as values, so a 64-bit key beyond 2^53 becomes a string key.
    const Field& keyField = *f.message_type()->map_key();
    const Field& valueField = *f.message_type()->map_value();
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i) {
        const gp::Message& entry = r.GetRepeatedMessage(m, &f, i);
        const gp::Reflection& entryReflection = *entry.GetReflection();
        PushSingular(L, entry, entryReflection, keyField);
        PushSingular(L, entry, entryReflection, valueField);
        lua_rawset(L, -3);
    }
}

}  // namespace

void PbPushMessage(lua_State* L, const gp::Message& message) {
    // Nesting is bounded by protobuf's parse depth limit, so this cannot run away.
    luaL_checkstack(L, 8, "pb: message nested too deeply");
    const gp::Descriptor& type = *message.GetDescriptor();
    const gp::Reflection& reflection = *message.GetReflection();
    lua_createtable(L, 0, type.field_count());
    for (int i = 0; i < type.field_count(); ++i) {
        const Field& field = *type.field(i);
        if (field.is_repeated()) {
            // containing_oneof also covers the hidden oneof around a proto3 optional field. Other
            // scalars skip the HasField test, because it is false for a proto3 zero, which must
            // still be pushed as 0.
            PushRepeated(L, message, reflection, field);
        } else if ((field.cpp_type() == Field::CPPTYPE_MESSAGE || field.containing_oneof() != nullptr) &&
                   !reflection.HasField(message, &field)) {
            continue;
        } else {
            PushSingular(L, message, reflection, field);
        }
        lua_setfield(L, -2, field.name().c_str());
    }
}

}  // namespace TvFramework
