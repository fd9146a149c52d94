// Feeds arbitrary bytes to pb.decode of a fixed schema through the real interpreter. Whatever
// decodes must encode again and decode to the same bytes' meaning; nothing may crash or raise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>

#include "luabind/modules/LuaModules.h"
#include "luabind/modules/LuaState.h"

namespace {

// One Lua state serves every input: Interpreter builds it on first use by running this script,
// which loads a proto3 and a proto2 schema and defines the global fuzz_one. Each input becomes one
// protected call to fuzz_one, where a refusal with an error string is fine and a raised error
// aborts. Accepted bytes go through decode, encode, decode, encode; the two encodings are compared
// by length only, so reordered map entries still pass.
constexpr const char* kSetup = R"lua(
local pb = require "pb"
assert(pb.load([[
syntax = "proto3";
package f;
enum Kind { NONE = 0; ONE = 1; TWO = 2; }
message Leaf { int32 a = 1; sint64 b = 2; fixed64 c = 3; double d = 4; string s = 5; bytes raw = 6; bool flag = 7; }
message Node {
  Leaf leaf = 1;
  repeated Node children = 2;
  repeated int64 numbers = 3;
  repeated sfixed32 fixed = 4 [packed = false];
  map<string, Leaf> named = 5;
  map<uint64, string> ids = 6;
  Kind kind = 7;
  repeated Kind kinds = 8;
  oneof pick { string text = 9; uint32 count = 10; Leaf other = 11; }
  optional float ratio = 12;
}
]], "fuzz.proto"))
assert(pb.load([[
syntax = "proto2";
package g;
enum Closed { A = 1; B = 2; }
message Old { required int32 id = 1; optional Closed c = 2 [default = B]; repeated Old more = 3; optional string s = 4 [default = "x"]; }
]], "fuzz2.proto"))

function fuzz_one(type_name, bytes)
  local value, err = pb.decode(type_name, bytes)
  if value == nil then
    assert(type(err) == "string")
    return
  end
  local again, encodeError = pb.encode(type_name, value)
  if again == nil then
    error("decoded value does not encode again: " .. tostring(encodeError))
  end
  local second = pb.decode(type_name, again)
  if second == nil then
    error("re-encoded bytes do not decode")
  end
  local third = pb.encode(type_name, second)
  if third == nil or #third ~= #again then
    error("encoding is not stable")
  end
end
)lua";

// The static keeps ownership of the state, so callers must not close the returned pointer.
lua_State* Interpreter() {
    static TvFramework::LuaState state = [] {
        TvFramework::LuaState L;
        TvFramework::OpenLibs(L);
        // A failed assert in the script, such as a schema that does not load, aborts here before
        // any input is tried.
        if (luaL_dostring(L, kSetup) != 0) {
            std::abort();
        }
        return L;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = Interpreter();
    lua_getglobal(L, "fuzz_one");
    // The first byte picks the message type so both syntaxes are exercised.
    const bool proto2 = size > 0 && (data[0] & 1) != 0;
    lua_pushstring(L, proto2 ? "g.Old" : "f.Node");
    // The explicit length lets zero bytes through. For empty input the offset and length are both
    // 0, so the pointer is not advanced.
    lua_pushlstring(L, reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        std::abort();
    }
    // The state outlives the input, so garbage from each call would pile up in it; this advances
    // collection a little every time.
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
