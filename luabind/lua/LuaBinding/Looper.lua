-- The Lua side of the per-frame driver (LuaLooper): one call from C++ per phase, which beats the
-- phase's event list and then walks the batched behaviour calls. Each call fn(self) runs under
-- its own xpcall (about the cost of a plain call under LuaJIT); a failure is logged with its
-- traceback and the walk goes on. Removal is lazy: a removed slot is skipped at once and the
-- arrays are compacted after the walk, so a behaviour may remove itself or others mid-walk.
local luabind = require("luabind")
local xpcall, traceback, logError = xpcall, luabind.traceback, luabind.logError
local UpdateBeat, LateUpdateBeat, FixedUpdateBeat = UpdateBeat, LateUpdateBeat, FixedUpdateBeat

local function newList(phase)
  return { phase = phase, fns = {}, selves = {}, ids = {}, n = 0, removed = 0, running = false }
end

-- Phases as the engine numbers them, plus one: 1 FixedUpdate, 2 Update, 3 LateUpdate.
local lists = { newList("FixedUpdate"), newList("Update"), newList("LateUpdate") }

-- Which behaviour failed: the node its script object was given by OnInit, when there is one.
-- Only on the error path, so the walk itself stays a plain loop.
local function failed(list, self, err)
  local ok, node = pcall(function() return tostring(rawget(self, "gameObject")) end)
  local who = (ok and node ~= "nil") and (" (" .. node .. ")") or ""
  logError("Lua error in " .. list.phase .. who .. ": " .. tostring(err))
end
local where = {}     -- slot id -> { list = ..., index = ..., fn = ... }
local nextId = 0

local function compact(list)
  local fns, selves, ids, j = list.fns, list.selves, list.ids, 0
  for i = 1, list.n do
    local id = ids[i]
    if id then
      j = j + 1
      fns[j], selves[j], ids[j] = fns[i], selves[i], id
      where[id].index = j
    end
  end
  for i = j + 1, list.n do
    fns[i], selves[i], ids[i] = nil, nil, nil
  end
  list.n, list.removed = j, 0
end

local function run(list)
  local fns, selves = list.fns, list.selves
  list.running = true
  for i = 1, list.n do
    local fn = fns[i]
    if fn then
      local ok, err = xpcall(fn, traceback, selves[i])
      if not ok then failed(list, selves[i], err) end
    end
  end
  list.running = false
  if list.removed > 0 then compact(list) end
end

LuaLooperDriver = {}
local driver = LuaLooperDriver

function driver.add(phase, fn, self)
  local list = lists[phase]
  if list == nil or type(fn) ~= "function" then return nil end
  nextId = nextId + 1
  local n = list.n + 1
  list.n = n
  list.fns[n], list.selves[n], list.ids[n] = fn, self, nextId
  where[nextId] = { list = list, index = n, fn = fn, enabled = true }
  return nextId
end

function driver.remove(id)
  local slot = where[id]
  if slot == nil then return end
  local list = slot.list
  list.fns[slot.index], list.selves[slot.index], list.ids[slot.index] = false, false, false
  list.removed = list.removed + 1
  where[id] = nil
  -- Holes cost a skipped test per frame; compacting on every removal would make destroying
  -- many behaviours one by one quadratic, so wait until holes are half the list (or the walk).
  if not list.running and list.removed * 2 > list.n then compact(list) end
end

-- A disabled slot keeps its place and is skipped until enabled again.
function driver.enable(id, enabled)
  local slot = where[id]
  if slot == nil then return end
  slot.enabled = enabled and true or false
  slot.list.fns[slot.index] = enabled and slot.fn or false
end

function driver.count(phase)
  local list = lists[phase]
  return list.n - list.removed
end

function driver.FixedUpdate()
  FixedUpdateBeat()
  run(lists[1])
end

function driver.Update(deltaTime, unscaledDeltaTime)
  UpdateBeat(deltaTime, unscaledDeltaTime)
  run(lists[2])
end

function driver.LateUpdate()
  LateUpdateBeat()
  run(lists[3])
end
