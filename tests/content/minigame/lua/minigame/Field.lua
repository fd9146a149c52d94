-- The playing field: the stars and the player's dot, moved every frame (UpdateBeat). The arrow
-- keys steer; without them an autopilot heads for the nearest star. Space pauses.
local Log = require "minigame.Log"

local Field = {}
Field.__index = Field

function Field.New(root, starTemplate, playerSprite, config, speedFactor)
  local self = setmetatable({}, Field)
  self.root = root
  self.starTemplate = starTemplate
  self.config = config
  self.speed = config.speed * speedFactor
  self.radius = config.pickupRadius
  self.stars = {}
  self.pickups = {}
  self.score = 0
  self.running = false
  self.paused = false
  self.over = false
  self.player = root:Find("Player")
  self.player.node:GetComponent("RawImage").texture = playerSprite.texture
  return self
end

function Field:Spawn()
  for i, p in ipairs(self.config.stars) do
    local star = Node.Instantiate(self.starTemplate, self.root)
    star.name = "Star" .. i
    star.transform.localPosition = Vector3.New(p[1], p[2], 0)
    self.stars[i] = star
  end
  local sprite = self.stars[1]:GetComponent("Image").sprite
  Log.info("spawned %d stars under %s (sprite %s)", #self.stars, self.root.name, tostring(sprite))
end

function Field:Begin()
  self.running = true
  UpdateBeat:Add(self.Tick, self)
end

function Field:Stop()
  self.running = false
  self.over = true
  UpdateBeat:Remove(self.Tick, self)
end

-- The nearest star still on the field.
function Field:Nearest(pos)
  local best, bestIndex, bestDistance = nil, nil, math.huge
  for i, star in pairs(self.stars) do
    local d = Vector3.Distance(pos, star.transform.localPosition)
    if d < bestDistance then
      best, bestIndex, bestDistance = star, i, d
    end
  end
  return best, bestIndex, bestDistance
end

function Field:Tick(deltaTime)
  if Input.GetKeyDown("space") then
    self.paused = not self.paused
    Log.info(self.paused and "paused at frame %d" or "resumed at frame %d", Time.frameCount)
  end
  if self.paused then return end

  local pos = self.player.localPosition
  local step = self.speed * deltaTime
  local h, v = Input.GetAxis("Horizontal"), Input.GetAxis("Vertical")
  if h ~= 0 or v ~= 0 then
    pos = pos + Vector3.New(h, v, 0):Normalize() * step
  else
    local star = self:Nearest(pos)
    if not star then return end
    pos = Vector3.MoveTowards(pos, star.transform.localPosition, step)
  end
  self.player.localPosition = pos

  local star, index, distance = self:Nearest(pos)
  if star and distance <= self.radius then
    self.stars[index] = nil
    Node.Destroy(star)
    self.score = self.score + 1
    table.insert(self.pickups, {index = index, x = pos.x, y = pos.y, frame = Time.frameCount})
    EventDispatcher.DispatchEvent(GameMain.EVT_STAR_COLLECTED, index)
  end
end

return Field
