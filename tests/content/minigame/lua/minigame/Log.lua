-- One prefix for every line the game writes, so a test can pick them out.
local Log = {}

function Log.info(fmt, ...)
  LuaHelper.Log("minigame: " .. string.format(fmt, ...))
end

function Log.warn(fmt, ...)
  LuaHelper.LogWarning("minigame: " .. string.format(fmt, ...))
end

function Log.error(fmt, ...)
  Debug.LogError("minigame: " .. string.format(fmt, ...))
end

return Log
