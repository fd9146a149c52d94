#pragma once

struct lua_State;

namespace google::protobuf {
class Message;
}

namespace TvFramework {

// Pushes a new table with the fields of `message`. Unset singular scalars and enums read as
// their defaults, repeated and map fields as (possibly empty) tables; unset sub-messages,
// oneof members and proto3 `optional` fields are left out, so their presence can be tested.
// 64-bit integers beyond 2^53 in magnitude become decimal strings so no digit is lost.
void PbPushMessage(lua_State* L, const google::protobuf::Message& message);

}  // namespace TvFramework
