-- The scripted player: clicks Start with the mouse, steers by the arrow keys for a moment, pauses
-- and resumes the round with the space bar, and otherwise lets the field's autopilot steer.
local Log = require "minigame.Log"

local Autoplay = {}

-- A left click at a screen point: pressed in one frame, released in the next.
local function click(point)
  Input.SimulateMouseMove(point)
  Input.SimulateMouseDown(0, point)
  coroutine.step()
  Input.SimulateMouseUp(0, point)
  coroutine.step()
end

local function tap(key)
  Input.SimulateKeyDown(key)
  coroutine.step()
  Input.SimulateKeyUp(key)
  coroutine.step()
end

function Autoplay.Run(hud, field)
  coroutine.wait(0.5)
  local point = hud:StartButtonScreenPoint()
  Log.info("autoplay: clicking Start at (%d, %d)", point.x, point.y)
  click(point)
  if not field.running then
    Log.error("autoplay: the click did not start the round")
    return
  end

  Input.SimulateKeyDown("right")
  coroutine.step(15)
  Input.SimulateKeyUp("right")
  Log.info("autoplay: steered right to x=%d", field.player.localPosition.x)

  coroutine.wait(1)
  tap("space")
  coroutine.wait(0.5)
  tap("space")
end

return Autoplay
