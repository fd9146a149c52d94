-- The high score (PlayerPrefs) and the round record (a protobuf message).
local pb = require "pb"
local Log = require "minigame.Log"

local Store = {}

local KEY_BEST = "minigame.best"
local KEY_RUNS = "minigame.runs"

function Store.Init(protoPath)
  return pb.loadfile(protoPath)
end

function Store.NextRun()
  local run = PlayerPrefs.GetInt(KEY_RUNS, 0) + 1
  PlayerPrefs.SetInt(KEY_RUNS, run)
  PlayerPrefs.Save()
  return run
end

function Store.Best()
  return PlayerPrefs.GetInt(KEY_BEST, 0)
end

function Store.SaveBest(best)
  PlayerPrefs.SetInt(KEY_BEST, best)
  PlayerPrefs.Save()
end

-- Encodes the round and reads it back, as a server exchange would.
function Store.RoundTrip(score, best, pickups)
  local bytes, err = pb.encode("minigame.RoundResult", {
    score = score, best = best, pickups = pickups, player = "bot",
  })
  if not bytes then
    Log.error("encode: %s", err)
    return {score = score, best = best, pickups = {}, player = "?", size = 0}
  end
  local decoded, derr = pb.decode("minigame.RoundResult", bytes)
  if not decoded then
    Log.error("decode: %s", derr)
    return {score = score, best = best, pickups = {}, player = "?", size = #bytes}
  end
  decoded.size = #bytes
  return decoded
end

return Store
