#pragma once

// The Lua side of every bound class, compiled once per interpreter. Member lookup runs inside
// the VM (LuaJIT compiles these metamethods into its traces): methods are plain table hits,
// properties one call of their C getter. Inheritance chains the member tables through
// __index, so a derived class sees members its base gains later.
namespace luabind::detail {

inline constexpr const char* kClassFactorySource = R"lua(
local setmetatable, rawset, error, tostring = setmetatable, rawset, error, tostring
local names = { "__members", "__getters", "__setters", "__constants", "__sgetters", "__ssetters" }

local function readonly(class, key)
  error("property '" .. tostring(key) .. "' of class '" .. class .. "' is read-only", 3)
end

local function make(name)
  local members, getters, setters, constants, sgetters, ssetters = {}, {}, {}, {}, {}, {}
  local meta = {
    __members = members, __getters = getters, __setters = setters,
    __constants = constants, __sgetters = sgetters, __ssetters = ssetters, __name = name,
  }
  meta.__index = function(self, key)
    local m = members[key]
    if m ~= nil then return m end
    local g = getters[key]
    if g ~= nil then return g(self) end
    return constants[key]
  end
  meta.__newindex = function(self, key, value)
    local s = setters[key]
    if s then return s(self, value) end
    if s == false or constants[key] ~= nil then readonly(name, key) end
    error("class '" .. name .. "' has no property '" .. tostring(key) .. "'", 2)
  end
  local class = {}
  setmetatable(class, {
    __index = function(_, key)
      local c = constants[key]
      if c ~= nil then return c end
      local g = sgetters[key]
      if g ~= nil then return g() end
      return members[key]
    end,
    __newindex = function(t, key, value)
      local s = ssetters[key]
      if s then return s(value) end
      if s == false or constants[key] ~= nil then readonly(name, key) end
      rawset(t, key, value)
    end,
    __tostring = function() return "class " .. name end,
  })
  meta.__class = class
  return meta, class
end

local function inherit(meta, base)
  for i = 1, #names do
    setmetatable(meta[names[i]], { __index = base[names[i]] })
  end
end

return make, inherit
)lua";

}  // namespace luabind::detail
