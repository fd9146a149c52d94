-- Vector2: a table {x, y} with this metatable (x right, y up).
local sqrt, acos = math.sqrt, math.acos
local setmetatable, rawget, tostring, type = setmetatable, rawget, tostring, type
local kEpsilon = 0.00001
local kEqualitySqr = 9.99999944e-11
local kRad2Deg = 180 / math.pi

Vector2 = {}
local Vector2 = Vector2
local getters = {}

Vector2.__index = function(v, key)
  local member = rawget(Vector2, key)
  if member ~= nil then return member end
  local getter = getters[key]
  if getter ~= nil then return getter(v) end
  return nil
end

local function new(x, y) return setmetatable({ x = x or 0, y = y or 0 }, Vector2) end
Vector2.New = new

function Vector2:Set(x, y)
  self.x, self.y = x or 0, y or 0
  return self
end
function Vector2:Get() return self.x, self.y end
function Vector2:Clone() return new(self.x, self.y) end
function Vector2.SqrMagnitude(v) return v.x * v.x + v.y * v.y end
function Vector2.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y) end
function Vector2.Normalize(v)
  local length = sqrt(v.x * v.x + v.y * v.y)
  if length > kEpsilon then return new(v.x / length, v.y / length) end
  return new(0, 0)
end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.Distance(a, b)
  local dx, dy = a.x - b.x, a.y - b.y
  return sqrt(dx * dx + dy * dy)
end
function Vector2.LerpUnclamped(a, b, t) return new(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function Vector2.Lerp(a, b, t)
  t = t < 0 and 0 or (t > 1 and 1 or t)
  return Vector2.LerpUnclamped(a, b, t)
end
function Vector2.Angle(from, to)
  local denominator = sqrt(Vector2.SqrMagnitude(from) * Vector2.SqrMagnitude(to))
  if denominator < 1e-15 then return 0 end
  local cosine = Vector2.Dot(from, to) / denominator
  cosine = cosine < -1 and -1 or (cosine > 1 and 1 or cosine)
  return acos(cosine) * kRad2Deg
end
function Vector2.Scale(a, b) return new(a.x * b.x, a.y * b.y) end
function Vector2.Equals(a, b)
  local dx, dy = a.x - b.x, a.y - b.y
  return dx * dx + dy * dy < kEqualitySqr
end

getters.magnitude = Vector2.Magnitude
getters.sqrMagnitude = Vector2.SqrMagnitude
getters.normalized = Vector2.Normalize

Vector2.__add = function(a, b) return new(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return new(a.x - b.x, a.y - b.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return new(a * b.x, a * b.y) end
  if type(b) == "number" then return new(a.x * b, a.y * b) end
  return new(a.x * b.x, a.y * b.y)
end
Vector2.__div = function(a, b) return new(a.x / b, a.y / b) end
Vector2.__unm = function(v) return new(-v.x, -v.y) end
Vector2.__eq = Vector2.Equals
Vector2.__tostring = function(v) return "(" .. tostring(v.x) .. ", " .. tostring(v.y) .. ")" end

local constants = {
  zero = function() return new(0, 0) end,
  one = function() return new(1, 1) end,
  up = function() return new(0, 1) end,
  down = function() return new(0, -1) end,
  right = function() return new(1, 0) end,
  left = function() return new(-1, 0) end,
}
setmetatable(Vector2, {
  __index = function(_, key)
    local constant = constants[key]
    if constant ~= nil then return constant() end
    return nil
  end,
  __call = function(_, x, y) return new(x, y) end,
})

return Vector2
