#pragma once

#include <string>

struct lua_State;

namespace google::protobuf {
class Message;
}

namespace TvFramework {

// Fills `message` from the Lua table at stack slot `index`. Returns an empty string on
// success, otherwise "<field path>: <problem>" (for example "items[2].id: expected an
// integer, got string"). Leaves the Lua stack as it was and raises no Lua error.
std::string PbEncodeTable(lua_State* L, int index, google::protobuf::Message& message);

}  // namespace TvFramework
