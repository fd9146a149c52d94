-- Vector3: the engine's 3D vector as a Lua value (a table {x, y, z} with this metatable).
-- Space is left-handed (x right, y up, z forward); Cross uses the ordinary formula, so
-- Cross(up, forward) == right. Normalize gives zero for lengths of 0.00001 or less.
local sqrt, acos, min, max = math.sqrt, math.acos, math.min, math.max
local setmetatable, rawget, tostring, type = setmetatable, rawget, tostring, type
local kEpsilon = 0.00001
local kEqualitySqr = 9.99999944e-11
local kRad2Deg = 180 / math.pi

Vector3 = {}
local Vector3 = Vector3
local getters = {}

Vector3.__index = function(v, key)
  local member = rawget(Vector3, key)
  if member ~= nil then return member end
  local getter = getters[key]
  if getter ~= nil then return getter(v) end
  return nil
end

local function new(x, y, z)
  return setmetatable({ x = x or 0, y = y or 0, z = z or 0 }, Vector3)
end
Vector3.New = new

function Vector3:Set(x, y, z)
  self.x, self.y, self.z = x or 0, y or 0, z or 0
  return self
end
function Vector3:Get() return self.x, self.y, self.z end
function Vector3:Clone() return new(self.x, self.y, self.z) end

function Vector3.SqrMagnitude(v) return v.x * v.x + v.y * v.y + v.z * v.z end
function Vector3.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end

function Vector3.Normalize(v)
  local length = sqrt(v.x * v.x + v.y * v.y + v.z * v.z)
  if length > kEpsilon then
    return new(v.x / length, v.y / length, v.z / length)
  end
  return new(0, 0, 0)
end
-- Normalises in place.
function Vector3:SetNormalize()
  local n = Vector3.Normalize(self)
  self.x, self.y, self.z = n.x, n.y, n.z
  return self
end

function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b)
  return new(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x)
end
function Vector3.Scale(a, b) return new(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.Min(a, b) return new(min(a.x, b.x), min(a.y, b.y), min(a.z, b.z)) end
function Vector3.Max(a, b) return new(max(a.x, b.x), max(a.y, b.y), max(a.z, b.z)) end

function Vector3.LerpUnclamped(a, b, t)
  return new(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.Lerp(a, b, t)
  t = t < 0 and 0 or (t > 1 and 1 or t)
  return Vector3.LerpUnclamped(a, b, t)
end

function Vector3.Distance(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return sqrt(dx * dx + dy * dy + dz * dz)
end

-- Unsigned angle in degrees (0..180); 0 when either vector is (nearly) zero.
function Vector3.Angle(from, to)
  local denominator = sqrt(Vector3.SqrMagnitude(from) * Vector3.SqrMagnitude(to))
  if denominator < 1e-15 then return 0 end
  local cosine = Vector3.Dot(from, to) / denominator
  cosine = cosine < -1 and -1 or (cosine > 1 and 1 or cosine)
  return acos(cosine) * kRad2Deg
end

function Vector3.ClampMagnitude(v, maxLength)
  local sqrLength = Vector3.SqrMagnitude(v)
  if sqrLength > maxLength * maxLength then
    local f = maxLength / sqrt(sqrLength)
    return new(v.x * f, v.y * f, v.z * f)
  end
  return new(v.x, v.y, v.z)
end

function Vector3.MoveTowards(current, target, maxDistanceDelta)
  local dx, dy, dz = target.x - current.x, target.y - current.y, target.z - current.z
  local distance = sqrt(dx * dx + dy * dy + dz * dz)
  if distance <= maxDistanceDelta or distance == 0 then
    return new(target.x, target.y, target.z)
  end
  local f = maxDistanceDelta / distance
  return new(current.x + dx * f, current.y + dy * f, current.z + dz * f)
end

function Vector3.Project(v, onNormal)
  local sqrLength = Vector3.SqrMagnitude(onNormal)
  if sqrLength < 1e-15 then return new(0, 0, 0) end
  local f = Vector3.Dot(v, onNormal) / sqrLength
  return new(onNormal.x * f, onNormal.y * f, onNormal.z * f)
end
function Vector3.ProjectOnPlane(v, planeNormal)
  local p = Vector3.Project(v, planeNormal)
  return new(v.x - p.x, v.y - p.y, v.z - p.z)
end
function Vector3.Reflect(direction, normal)
  local f = -2 * Vector3.Dot(normal, direction)
  return new(f * normal.x + direction.x, f * normal.y + direction.y, f * normal.z + direction.z)
end

function Vector3.Equals(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return dx * dx + dy * dy + dz * dz < kEqualitySqr
end

getters.magnitude = Vector3.Magnitude
getters.sqrMagnitude = Vector3.SqrMagnitude
getters.normalized = Vector3.Normalize

Vector3.__add = function(a, b) return new(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return new(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return new(a * b.x, a * b.y, a * b.z) end
  if type(b) == "number" then return new(a.x * b, a.y * b, a.z * b) end
  return new(a.x * b.x, a.y * b.y, a.z * b.z)
end
Vector3.__div = function(a, b) return new(a.x / b, a.y / b, a.z / b) end
Vector3.__unm = function(v) return new(-v.x, -v.y, -v.z) end
Vector3.__eq = Vector3.Equals
Vector3.__tostring = function(v)
  return "(" .. tostring(v.x) .. ", " .. tostring(v.y) .. ", " .. tostring(v.z) .. ")"
end

-- Constants are fresh values each time, so changing one cannot change the constant.
local constants = {
  zero = function() return new(0, 0, 0) end,
  one = function() return new(1, 1, 1) end,
  up = function() return new(0, 1, 0) end,
  down = function() return new(0, -1, 0) end,
  right = function() return new(1, 0, 0) end,
  left = function() return new(-1, 0, 0) end,
  forward = function() return new(0, 0, 1) end,
  back = function() return new(0, 0, -1) end,
}

setmetatable(Vector3, {
  __index = function(_, key)
    local constant = constants[key]
    if constant ~= nil then return constant() end
    return nil
  end,
  __call = function(_, x, y, z) return new(x, y, z) end,
})

return Vector3
