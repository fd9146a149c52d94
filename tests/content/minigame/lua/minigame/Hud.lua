-- The HUD panel's script object (a LuaBehaviour on the Hud instance): the score label, the
-- round's time on the slider, and the Start button.
local Log = require "minigame.Log"

local Hud = {}
Hud.__index = Hud

function Hud.New(game, field, roundSeconds)
  return setmetatable({game = game, field = field, roundSeconds = roundSeconds, elapsed = 0,
                       lastQuarter = -1}, Hud)
end

function Hud:Awake()
  local t = self.transform
  self.behaviour = self.gameObject:GetComponent("LuaBehaviour")
  self.scoreText = t:Find("Score").node:GetComponent("Text")
  self.slider = t:Find("Progress").node:GetComponent("Slider")
  self.startButton = t:Find("BtnStart")
  self.behaviour:AddClick(self.startButton.node, function(go)
    Log.info("clicked %s", go.name)
    self.game.StartRound()
  end)
  self.slider.onValueChanged:AddListener(function(value)
    local quarter = math.floor(value * 4)
    if quarter ~= self.lastQuarter then
      self.lastQuarter = quarter
      Log.info("time %d%%", quarter * 25)
    end
  end)
  Log.info("hud awake: '%s'", self.scoreText.text)
end

-- The screen pixel at the middle of the Start button (an overlay canvas: world space is screen).
function Hud:StartButtonScreenPoint()
  local corners = self.startButton:GetWorldCorners()
  local middle = (corners[1] + corners[3]) / 2
  return Vector2.New(middle.x, middle.y)
end

function Hud:Update()
  local field = self.field
  if not field.running or field.paused then return end
  self.elapsed = math.min(self.elapsed + Time.deltaTime, self.roundSeconds)
  self.slider.value = self.elapsed / self.roundSeconds
  if self.elapsed >= self.roundSeconds then
    EventDispatcher.DispatchEvent(self.game.EVT_ROUND_OVER, "time")
  end
end

function Hud:SetScore(score)
  self.scoreText.text = "Score: " .. score
end

return Hud
