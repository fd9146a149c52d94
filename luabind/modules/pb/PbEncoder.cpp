/*
 * Fills a protobuf message from a Lua table, guided by the message's descriptor. PbEncodeTable
 * makes one Encoder per call; EncodeMessage walks the table's keys and looks up the field for
 * each, and EncodeField hands the value to EncodeMap, EncodeRepeated, a nested EncodeMessage or
 * SetScalar. A failure at any level stores its text through Fail and returns false, which the
 * callers pass up until the walk ends. path_ and depth_ follow the current position, and each
 * level leaves the Lua stack as it found it.
 */
#include "luabind/modules/pb/PbEncoder.h"

#include "engine/core/Utf8.h"
#include "luabind/modules/pb/PbText.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cmath>
#include <cstdint>
#include <lua.hpp>
#include <string_view>
#include <vector>

namespace TvFramework {
namespace {

namespace gp = google::protobuf;
using Field = gp::FieldDescriptor;

// Deeper tables would not decode again (protobuf's own parse limit), and a table that holds
// itself through a recursive message type would never end.
constexpr int kMaxDepth = 100;
constexpr int kLuaTypeCdata = 10;  // LuaJIT's boxed 64-bit integers and other FFI values
// 2^64, the first magnitude that uint64_t cannot hold. A double represents it exactly, whereas
// UINT64_MAX would round up to it.
constexpr double kTwo64 = 18446744073709551616.0;

// Meant for one encode: a failure leaves error set and depth_ raised, so an instance is not reused
// after it.
class Encoder {
  public:
    explicit Encoder(lua_State* L) : L_(L) {}

    // Stays empty until Fail writes it; PbEncodeTable returns it, so empty means success.
    std::string error;

    // index must be absolute, because the loop pushes a key and a value above the table and a
    // relative index would then point elsewhere. Fields that the table does not name are left
    // untouched in the message.
    bool EncodeMessage(int index, gp::Message& message) {
        const gp::Descriptor* type = message.GetDescriptor();
        if (lua_type(L_, index) != LUA_TTABLE) {
            return Fail("expected a table for message '" + type->full_name() + "', got " + TypeName(index));
        }
        // The outermost table counts as 1, so the 101st nested level fails.
        if (++depth_ > kMaxDepth) {
            return Fail("tables nested more than " + std::to_string(kMaxDepth) +
                        " messages deep (does a table contain itself?)");
        }
        // Reserves room for this level's key and value and for the slots its fields use; each
        // nested message asks again for itself.
        if (!lua_checkstack(L_, 8)) {
            return Fail("Lua stack exhausted");
        }
        const gp::Reflection& reflection = *message.GetReflection();
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            // Only string keys are read as text: lua_tolstring would turn a number key into a
            // string in place and break the traversal.
            if (lua_type(L_, -2) != LUA_TSTRING) {
                std::string problem =
                    "key of type " + TypeName(-2) + " in message '" + type->full_name() + "'";
                lua_pop(L_, 2);
                return Fail(problem);
            }
            size_t length = 0;
            const char* key = lua_tolstring(L_, -2, &length);
            const Field* field = type->FindFieldByName(std::string(key, length));
            if (field == nullptr) {
                std::string problem =
                    "unknown field '" + std::string(key, length) + "' in message '" + type->full_name() + "'";
                lua_pop(L_, 2);
                return Fail(problem);
            }
            path_.push_back(field->name());
            // The value is on top of the stack, so lua_gettop gives its absolute index.
            const bool ok = EncodeField(lua_gettop(L_), message, reflection, *field);
            path_.pop_back();
            // After success the key stays, as lua_next needs it to find the next pair. After a
            // failure the walk is over, so the key goes too.
            lua_pop(L_, ok ? 1 : 2);
            if (!ok) {
                return false;
            }
        }
        --depth_;
        return true;
    }

  private:
    lua_State* L_;
    // Field names and bracketed indices or keys that lead to the current value. Each part is
    // pushed before descending and popped after, so Fail must run while the parts are still in
    // place.
    std::vector<std::string> path_;
    int depth_ = 0;

    std::string TypeName(int index) const { return lua_typename(L_, lua_type(L_, index)); }

    // Prefixes the problem with the path. A part that starts with a bracket is joined without a
    // dot: "items", "[2]" and "id" read "items[2].id". With an empty path, at the outermost table,
    // the problem stands alone.
    bool Fail(const std::string& problem) {
        std::string where;
        for (const std::string& part : path_) {
            if (!where.empty() && part.front() != '[') {
                where += '.';
            }
            where += part;
        }
        error = where.empty() ? problem : where + ": " + problem;
        return false;
    }

    bool EncodeField(int index, gp::Message& message, const gp::Reflection& reflection, const Field& field) {
        // Maps must be tested first, because is_repeated is true for a map field as well.
        if (field.is_map()) {
            return EncodeMap(index, message, reflection, field);
        }
        if (field.is_repeated()) {
            return EncodeRepeated(index, message, reflection, field);
        }
        // Setting a second member of a oneof would silently clear the first, so it is an error.
        // real_containing_oneof leaves out the hidden oneof of a proto3 optional field, which has
        // no second member to clash with.
        if (const gp::OneofDescriptor* oneof = field.real_containing_oneof();
            oneof != nullptr && reflection.HasOneof(message, oneof)) {
            const Field* other = reflection.GetOneofFieldDescriptor(message, oneof);
            return Fail("field '" + (other != nullptr ? other->name() : std::string("?")) + "' of oneof '" +
                        oneof->name() + "' is set too");
        }
        if (field.cpp_type() == Field::CPPTYPE_MESSAGE) {
            // MutableMessage creates the sub-message, so even an empty table marks the field as
            // present.
            return EncodeMessage(index, *reflection.MutableMessage(&message, &field));
        }
        return SetScalar(index, message, reflection, field, false);
    }

    bool EncodeRepeated(int index, gp::Message& message, const gp::Reflection& reflection,
                        const Field& field) {
        if (lua_type(L_, index) != LUA_TTABLE) {
            return Fail("expected a table (array) for a repeated field, got " + TypeName(index));
        }
        // Compares the length with the number of keys before anything is added. In {10, 20, x = 1}
        // the length is 2 but there are 3 keys, so the table is refused; holes are caught by the
        // same comparison.
        const size_t count = lua_objlen(L_, index);
        size_t keys = 0;
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            ++keys;
            lua_pop(L_, 1);
        }
        if (keys != count) {
            return Fail("expected an array (keys 1 to n) for a repeated field");
        }
        for (size_t i = 1; i <= count; ++i) {
            lua_rawgeti(L_, index, static_cast<int>(i));
            // The path shows Lua's own index, counted from 1.
            path_.push_back(Bracketed(std::to_string(i)));
            const bool ok = field.cpp_type() == Field::CPPTYPE_MESSAGE
                                ? EncodeMessage(lua_gettop(L_), *reflection.AddMessage(&message, &field))
                                : SetScalar(lua_gettop(L_), message, reflection, field, true);
            path_.pop_back();
            lua_pop(L_, 1);
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // Gives the text of a map key for the error path. lua_tostring is used on string keys only: on
    // a number it would convert the key in place and upset the traversal in EncodeMap.
    std::string DescribeKey(int index) const {
        switch (lua_type(L_, index)) {
            case LUA_TNUMBER:
                return FormatNumber(lua_tonumber(L_, index));
            case LUA_TSTRING: {
                std::string quoted = "\"";
                quoted.append(lua_tostring(L_, index)).push_back('"');
                return quoted;
            }
            case LUA_TBOOLEAN:
                return lua_toboolean(L_, index) ? "true" : "false";
            default:
                return TypeName(index);
        }
    }

    // Each Lua pair becomes one entry message. The key is set first and a bad key skips the value,
    // so the reported error is that of the key.
    bool EncodeMap(int index, gp::Message& message, const gp::Reflection& reflection, const Field& field) {
        if (lua_type(L_, index) != LUA_TTABLE) {
            return Fail("expected a table for a map field, got " + TypeName(index));
        }
        const Field& keyField = *field.message_type()->map_key();
        const Field& valueField = *field.message_type()->map_value();
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            // The value is at top and its key just below, at top - 1.
            const int top = lua_gettop(L_);
            gp::Message& entry = *reflection.AddMessage(&message, &field);
            const gp::Reflection& entryReflection = *entry.GetReflection();
            path_.push_back(Bracketed(DescribeKey(top - 1)));
            // Key and value are singular fields of the entry, hence add is false.
            bool ok = SetScalar(top - 1, entry, entryReflection, keyField, false);
            if (ok) {
                ok = valueField.cpp_type() == Field::CPPTYPE_MESSAGE
                         ? EncodeMessage(top, *entryReflection.MutableMessage(&entry, &valueField))
                         : SetScalar(top, entry, entryReflection, valueField, false);
            }
            path_.pop_back();
            lua_pop(L_, ok ? 1 : 2);
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // Numbers must be whole; decimal strings and LuaJIT 64-bit integers carry values that a
    // double cannot hold exactly.
    bool ReadWhole(int index, WholeNumber& out) {
        switch (lua_type(L_, index)) {
            case LUA_TNUMBER: {
                const double d = lua_tonumber(L_, index);
                // 3.5 fails the first test, and so does NaN, which differs from itself; infinity
                // equals its floor and fails the second. The bound also keeps the cast below
                // defined, as a double of 2^64 or more does not fit uint64_t.
                if (d != std::floor(d) || std::fabs(d) >= kTwo64) {
                    return Fail("expected an integer, got " + FormatNumber(d));
                }
                // Sign and magnitude are kept apart so that one type covers both int64_t and
                // uint64_t: -3 gives negative = true and magnitude 3.
                out.negative = d < 0;
                out.magnitude = static_cast<uint64_t>(std::fabs(d));
                return true;
            }
            case LUA_TSTRING: {
                size_t length = 0;
                const char* text = lua_tolstring(L_, index, &length);
                if (!ParseDecimal(std::string_view(text, length), out)) {
                    return Fail("expected an integer, got string \"" + std::string(text, length) + "\"");
                }
                return true;
            }
            case kLuaTypeCdata: {
                // tostring of an int64_t / uint64_t cdata reads "-5LL" / "5ULL".
                bool ok = false;
                // luaL_callmeta pushes a result only when the metamethod exists, so the pop
                // belongs inside this branch.
                if (luaL_callmeta(L_, index, "__tostring") != 0) {
                    size_t length = 0;
                    const char* s = lua_tolstring(L_, -1, &length);
                    std::string_view text = s != nullptr ? std::string_view(s, length) : std::string_view();
                    // "ULL" is tested first because it also ends in "LL": "5ULL" must lose three
                    // characters, or "5U" would remain and not parse.
                    const size_t suffix = text.ends_with("ULL") ? 3 : text.ends_with("LL") ? 2 : 0;
                    ok = suffix != 0 && ParseDecimal(text.substr(0, text.size() - suffix), out);
                    lua_pop(L_, 1);
                }
                if (!ok) {
                    return Fail("expected an integer, got a cdata that is not a 64-bit integer");
                }
                return true;
            }
            default:
                return Fail("expected an integer, got " + TypeName(index));
        }
    }

    // Reads a whole number and checks it against the field's type. The result travels as int64_t
    // for signed and unsigned types alike, and SetScalar casts it back.
    bool ReadInRange(int index, bool isSigned, uint64_t maxPositive, const char* typeName, int64_t& out) {
        WholeNumber n;
        if (!ReadWhole(index, n)) {
            return false;
        }
        // Two's complement reaches one further below zero: for int32 the limits are 2147483647 and
        // 2147483648. Unsigned types get 0, so -1 is refused.
        const uint64_t maxNegative = isSigned ? maxPositive + 1 : 0;
        if (n.negative ? n.magnitude > maxNegative : n.magnitude > maxPositive) {
            return Fail(std::string("value ") + (n.negative ? "-" : "") + std::to_string(n.magnitude) +
                        " out of range for " + typeName);
        }
        // Negating in unsigned arithmetic avoids overflow for the smallest int64_t, whose
        // magnitude 2^63 has no positive int64_t. Unsigned values above INT64_MAX come out
        // negative here and regain their value when cast back.
        out = n.negative ? static_cast<int64_t>(0 - n.magnitude) : static_cast<int64_t>(n.magnitude);
        return true;
    }

    bool SetScalar(int index, gp::Message& message, const gp::Reflection& r, const Field& field, bool add);
};

// Converts one Lua value to the field's type and stores it: add appends to a repeated field,
// otherwise the singular field is set. Type and range are checked before the store, so a refused
// value leaves the field as it was.
bool Encoder::SetScalar(int index, gp::Message& message, const gp::Reflection& r, const Field& field,
                        bool add) {
    gp::Message* m = &message;
    const Field* f = &field;
    int64_t whole = 0;
    switch (field.cpp_type()) {
        case Field::CPPTYPE_INT32:
            if (!ReadInRange(index, true, INT32_MAX, field.type_name(), whole)) {
                return false;
            }
            add ? r.AddInt32(m, f, static_cast<int32_t>(whole))
                : r.SetInt32(m, f, static_cast<int32_t>(whole));
            return true;
        case Field::CPPTYPE_INT64:
            if (!ReadInRange(index, true, INT64_MAX, field.type_name(), whole)) {
                return false;
            }
            add ? r.AddInt64(m, f, whole) : r.SetInt64(m, f, whole);
            return true;
        case Field::CPPTYPE_UINT32:
            if (!ReadInRange(index, false, UINT32_MAX, field.type_name(), whole)) {
                return false;
            }
            add ? r.AddUInt32(m, f, static_cast<uint32_t>(whole))
                : r.SetUInt32(m, f, static_cast<uint32_t>(whole));
            return true;
        case Field::CPPTYPE_UINT64:
            if (!ReadInRange(index, false, UINT64_MAX, field.type_name(), whole)) {
                return false;
            }
            // The cast undoes the one in ReadInRange: 18446744073709551615 arrives as -1 and
            // becomes itself again.
            add ? r.AddUInt64(m, f, static_cast<uint64_t>(whole))
                : r.SetUInt64(m, f, static_cast<uint64_t>(whole));
            return true;
        case Field::CPPTYPE_DOUBLE:
        case Field::CPPTYPE_FLOAT: {
            // Unlike integer fields, these take no numeric strings or cdata.
            if (lua_type(L_, index) != LUA_TNUMBER) {
                return Fail("expected a number, got " + TypeName(index));
            }
            const double d = lua_tonumber(L_, index);
            if (field.cpp_type() == Field::CPPTYPE_DOUBLE) {
                add ? r.AddDouble(m, f, d) : r.SetDouble(m, f, d);
            } else {
                add ? r.AddFloat(m, f, static_cast<float>(d)) : r.SetFloat(m, f, static_cast<float>(d));
            }
            return true;
        }
        case Field::CPPTYPE_BOOL: {
            if (lua_type(L_, index) != LUA_TBOOLEAN) {
                return Fail("expected a boolean, got " + TypeName(index));
            }
            const bool b = lua_toboolean(L_, index) != 0;
            add ? r.AddBool(m, f, b) : r.SetBool(m, f, b);
            return true;
        }
        case Field::CPPTYPE_ENUM: {
            const gp::EnumDescriptor& type = *field.enum_type();
            int number = 0;
            // Accepts both forms that PbPushMessage produces: a name, or the bare number of an
            // undeclared value.
            if (lua_type(L_, index) == LUA_TSTRING) {
                const gp::EnumValueDescriptor* value = type.FindValueByName(lua_tostring(L_, index));
                if (value == nullptr) {
                    return Fail("unknown name \"" + std::string(lua_tostring(L_, index)) + "\" of enum '" +
                                type.full_name() + "'");
                }
                number = value->number();
            } else if (lua_type(L_, index) == LUA_TNUMBER) {
                if (!ReadInRange(index, true, INT32_MAX, field.type_name(), whole)) {
                    return false;
                }
                number = static_cast<int>(whole);
                // Only proto3 enums are open: proto2 ones cannot carry an undeclared number.
                if (type.FindValueByNumber(number) == nullptr &&
                    type.file()->syntax() != gp::FileDescriptor::SYNTAX_PROTO3) {
                    return Fail("unknown number " + std::to_string(number) + " of enum '" + type.full_name() +
                                "'");
                }
            } else {
                return Fail("expected an enum name or number, got " + TypeName(index));
            }
            add ? r.AddEnumValue(m, f, number) : r.SetEnumValue(m, f, number);
            return true;
        }
        case Field::CPPTYPE_STRING: {
            // Numbers are refused, although Lua could convert them, so that a wrongly typed value
            // is noticed.
            if (lua_type(L_, index) != LUA_TSTRING) {
                return Fail("expected a string, got " + TypeName(index));
            }
            size_t length = 0;
            const char* data = lua_tolstring(L_, index, &length);
            std::string value(data, length);
            // proto3 refuses to parse invalid UTF-8 in string fields; catch it while encoding.
            if (field.type() == Field::TYPE_STRING &&
                field.file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3 &&
                !engine::Utf8::IsValid(value)) {
                return Fail("string is not valid UTF-8 (use a bytes field for raw bytes)");
            }
            add ? r.AddString(m, f, std::move(value)) : r.SetString(m, f, std::move(value));
            return true;
        }
        // Sub-messages do not come here, as the callers send them to EncodeMessage; one that did
        // would reach the failure below.
        case Field::CPPTYPE_MESSAGE:
            break;
    }
    return Fail("unsupported field type");
}

}  // namespace

// Returns an empty string on success and the error text otherwise. After an error the message may
// hold the fields set before it, so the caller should discard it.
std::string PbEncodeTable(lua_State* L, int index, gp::Message& message) {
    const int top = lua_gettop(L);
    // Makes a relative index absolute before anything is pushed: with 4 values on the stack, -1
    // becomes 4.
    if (index < 0) {
        index = top + index + 1;
    }
    Encoder encoder(L);
    encoder.EncodeMessage(index, message);
    lua_settop(L, top);
    return std::move(encoder.error);
}

}  // namespace TvFramework
