#pragma once

#include <string>

#include "luabind/Registry.h"

namespace luabind {

// The registry as a definition file for Lua language servers (---@meta): one ---@class per
// bound class with its ---@field properties and constants, and a function stub per method with
// ---@param, ---@return and an ---@overload per further overload, so script authors get
// completion and type checks in their editor. Descriptions come from the registration's Doc.
std::string ApiAnnotations(const Registry& registry);

}  // namespace luabind
