// The "pb" Lua module: .proto text parsed at run time, Lua tables encoded to protobuf wire
// bytes and decoded back. docs/pb.md describes the interface the scripts see.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include <climits>
#include <exception>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "engine/core/Log.h"
#include "luabind/modules/LuaModules.h"
#include "luabind/modules/pb/PbDecoder.h"
#include "luabind/modules/pb/PbEncoder.h"
#include "luabind/modules/pb/PbSchema.h"

namespace {

using TvFramework::PbSchema;
namespace gp = google::protobuf;

// The key under which OpenPb stores the metatable and CollectSchema checks its argument; both must
// use the same string.
constexpr const char* kSchemaMetatable = "TvFramework.pb.schema";

// Works only inside the closures OpenPb builds: their first upvalue is a userdata holding a
// PbSchema*, hence the double dereference.
PbSchema& SchemaOf(lua_State* L) {
    return **static_cast<PbSchema**>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Returns the result count, so `return PushFailure(...)` hands the script nil plus the message.
int PushFailure(lua_State* L, const std::string& message) {
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

// No C++ exception may reach Lua: LuaJIT would turn it into a bare "C++ exception" error.
// Lua errors (bad arguments) are not std::exceptions and pass through untouched.
template <typename Body>
int Guarded(lua_State* L, Body&& body) {
    std::string failure;
    try {
        return body();
    } catch (const std::exception& e) {
        failure = std::string("pb: internal error: ") + e.what();
    }
    // Pushed after the catch block has ended, because the push can itself raise a Lua memory
    // error.
    return PushFailure(L, failure);
}

// The descriptor belongs to the schema's pool and dies when Clear or a failed Load rebuilds that
// pool, so look it up on each call and never cache it.
const gp::Descriptor* FindType(lua_State* L, const char* name) {
    return SchemaOf(L).FindMessage(name);
}

std::string UnknownType(const char* name) {
    return std::string("unknown message type '") + name + "'";
}

int Load(lua_State* L) {
    return Guarded(L, [L] {
        size_t length = 0;
        const char* text = luaL_checklstring(L, 1, &length);
        PbSchema& schema = SchemaOf(L);
        // A missing or nil name gets a generated one. The same unnamed text loaded twice is
        // therefore two files, pb_load_1.proto and pb_load_2.proto, and the second fails if it
        // defines a type again.
        const std::string name = lua_isnoneornil(L, 2) ? schema.NextAnonymousName() : luaL_checkstring(L, 2);
        const std::string error = schema.Load(name, std::string(text, length));
        if (!error.empty()) {
            return PushFailure(L, error);
        }
        lua_pushboolean(L, 1);
        return 1;
    });
}

int LoadFile(lua_State* L) {
    return Guarded(L, [L] {
        const std::string error = SchemaOf(L).LoadFile(luaL_checkstring(L, 1));
        if (!error.empty()) {
            return PushFailure(L, error);
        }
        lua_pushboolean(L, 1);
        return 1;
    });
}

int Encode(lua_State* L) {
    return Guarded(L, [L] {
        const char* typeName = luaL_checkstring(L, 1);
        const gp::Descriptor* type = FindType(L, typeName);
        if (type == nullptr) {
            return PushFailure(L, UnknownType(typeName));
        }
        // full_name() has no leading dot, even if the script wrote ".pkg.Msg". A finished message
        // reads "encoding 'pkg.Msg': items[2].id: expected an integer, got string".
        const std::string what = "encoding '" + type->full_name() + "': ";
        if (lua_type(L, 2) != LUA_TTABLE) {
            return PushFailure(L, what + "expected a table, got " + luaL_typename(L, 2));
        }
        std::unique_ptr<gp::Message> message = SchemaOf(L).NewMessage(type);
        if (const std::string error = TvFramework::PbEncodeTable(L, 2, *message); !error.empty()) {
            return PushFailure(L, what + error);
        }
        if (!message->IsInitialized()) {
            return PushFailure(L, what + "missing required fields: " + message->InitializationErrorString());
        }
        std::string bytes;
        // Required fields were checked above, so the partial variant skips that check; what
        // remains to fail is protobuf's limit of INT_MAX bytes.
        if (!message->SerializePartialToString(&bytes)) {
            return PushFailure(L, what + "message too large");
        }
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

int Decode(lua_State* L) {
    return Guarded(L, [L] {
        const char* typeName = luaL_checkstring(L, 1);
        size_t length = 0;
        const char* bytes = luaL_checklstring(L, 2, &length);
        const gp::Descriptor* type = FindType(L, typeName);
        if (type == nullptr) {
            return PushFailure(L, UnknownType(typeName));
        }
        const std::string what = "decoding '" + type->full_name() + "': ";
        // The parser takes an int: without this check a length of 2147483648 would turn negative
        // in the cast below.
        if (length > static_cast<size_t>(INT_MAX)) {
            return PushFailure(L, what + "too many bytes");
        }
        std::unique_ptr<gp::Message> message = SchemaOf(L).NewMessage(type);
        // The partial parse accepts absent required fields, so they get their own message below
        // instead of "malformed bytes". An empty string parses as an empty message.
        if (!message->ParsePartialFromArray(bytes, static_cast<int>(length))) {
            return PushFailure(L, what + "malformed bytes");
        }
        if (!message->IsInitialized()) {
            return PushFailure(L, what + "missing required fields: " + message->InitializationErrorString());
        }
        TvFramework::PbPushMessage(L, *message);
        return 1;
    });
}

int Clear(lua_State* L) {
    return Guarded(L, [L] {
        SchemaOf(L).Clear();
        return 0;
    });
}

// The __gc handler. The slot is still null if the PbSchema constructor threw, and deleting null
// does nothing.
int CollectSchema(lua_State* L) {
    auto** slot = static_cast<PbSchema**>(luaL_checkudata(L, 1, kSchemaMetatable));
    delete *slot;
    *slot = nullptr;
    return 0;
}

// protobuf writes its complaints (for instance about invalid UTF-8 in received bytes) to
// stderr by default; send them to the engine's log instead.
void LogFromProtobuf(gp::LogLevel level, const char* /*file*/, int /*line*/, const std::string& message) {
    const std::string text = "protobuf: " + message;
    if (level == gp::LOGLEVEL_INFO) {
        engine::Log::Info(text);
    } else if (level == gp::LOGLEVEL_WARNING) {
        engine::Log::Warning(text);
    } else {
        // Takes LOGLEVEL_FATAL as well as LOGLEVEL_ERROR.
        engine::Log::Error(text);
    }
}

int OpenPb(lua_State* L) {
    static std::once_flag logHandlerInstalled;
    // protobuf has one log handler per process, while OpenPb runs for each interpreter.
    std::call_once(logHandlerInstalled, [] { gp::SetLogHandler(LogFromProtobuf); });

    lua_createtable(L, 0, 5);
    // The schema belongs to this interpreter: a new interpreter starts with no types.
    auto** slot = static_cast<PbSchema**>(lua_newuserdata(L, sizeof(PbSchema*)));
    *slot = nullptr;
    // The metatable goes on while the slot is null, and the schema is created only afterwards. In
    // the reverse order, a Lua memory error in these lines would leak the schema, as nothing would
    // own it yet.
    luaL_newmetatable(L, kSchemaMetatable);
    lua_pushcfunction(L, CollectSchema);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    *slot = new PbSchema();

    const luaL_Reg functions[] = {{"load", Load},     {"loadfile", LoadFile}, {"encode", Encode},
                                  {"decode", Decode}, {"clear", Clear},       {nullptr, nullptr}};
    // Each round starts with the module table at -2 and the userdata on top. The closure consumes
    // the copied userdata as its upvalue, which leaves the table at -3 for lua_setfield. All five
    // functions thus share one schema and keep it alive after the pop below.
    for (const luaL_Reg* f = functions; f->name != nullptr; ++f) {
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, -3, f->name);
    }
    lua_pop(L, 1);
    return 1;
}

}  // namespace

// A failed open raises a Lua error instead of returning nil and a message: require would drop the
// message and record the module as loaded.
extern "C" int luaopen_pb(lua_State* L) {
    std::string failure;
    try {
        return OpenPb(L);
    } catch (const std::exception& e) {
        failure = std::string("pb: cannot open: ") + e.what();
    }
    lua_pushlstring(L, failure.data(), failure.size());
    return lua_error(L);
}
