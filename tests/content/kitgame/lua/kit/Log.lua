-- Every line of the game starts with "kit: ", so the test finds them among the player's own.
local Log = {}

function Log.info(fmt, ...) LuaHelper.Log("kit: " .. string.format(fmt, ...)) end
function Log.warn(fmt, ...) LuaHelper.LogWarning("kit: " .. string.format(fmt, ...)) end
function Log.error(fmt, ...) LuaHelper.LogError("kit: " .. string.format(fmt, ...)) end

return Log
