-- Event lists: ordered listeners called by the per-frame driver (UpdateBeat, LateUpdateBeat,
-- FixedUpdateBeat) or by scripts (event("name")). A listener is func or func(self):
--   UpdateBeat:Add(func, self)   UpdateBeat:Remove(func, self)   UpdateBeat:Count()
-- A failing listener is logged with its traceback and the others still run. Listeners added
-- while the list runs start with its next run; removed ones are not called again.
local luabind = require("luabind")
local xpcall, traceback, logError = xpcall, luabind.traceback, luabind.logError
local setmetatable = setmetatable

local Event = {}
Event.__index = Event

function event(name)
  return setmetatable({ name = name, funcs = {}, selves = {}, n = 0, removed = 0, running = false }, Event)
end

function Event:Add(func, obj)
  if type(func) ~= "function" then
    error("event '" .. tostring(self.name) .. "': Add needs a function", 2)
  end
  local n = self.n + 1
  self.n = n
  self.funcs[n] = func
  self.selves[n] = obj or false
end

local function compact(self)
  local funcs, selves, j = self.funcs, self.selves, 0
  for i = 1, self.n do
    if funcs[i] then
      j = j + 1
      funcs[j], selves[j] = funcs[i], selves[i]
    end
  end
  for i = j + 1, self.n do
    funcs[i], selves[i] = nil, nil
  end
  self.n, self.removed = j, 0
end

function Event:Remove(func, obj)
  local funcs, selves = self.funcs, self.selves
  obj = obj or false
  for i = 1, self.n do
    if funcs[i] == func and selves[i] == obj then
      funcs[i] = false
      self.removed = self.removed + 1
      if not self.running then compact(self) end
      return true
    end
  end
  return false
end

function Event:Count() return self.n - self.removed end

function Event:Clear()
  for i = 1, self.n do self.funcs[i] = false end
  self.removed = self.n
  if not self.running then compact(self) end
end

function Event:__call(...)
  local funcs, selves = self.funcs, self.selves
  local n = self.n
  local outer = self.running
  self.running = true
  for i = 1, n do
    local func = funcs[i]
    if func then
      local obj = selves[i]
      local ok, err
      if obj then
        ok, err = xpcall(func, traceback, obj, ...)
      else
        ok, err = xpcall(func, traceback, ...)
      end
      if not ok then logError("Lua error in " .. tostring(self.name) .. " listener: " .. tostring(err)) end
    end
  end
  self.running = outer
  if not outer and self.removed > 0 then compact(self) end
end

UpdateBeat = event("UpdateBeat")
LateUpdateBeat = event("LateUpdateBeat")
FixedUpdateBeat = event("FixedUpdateBeat")
