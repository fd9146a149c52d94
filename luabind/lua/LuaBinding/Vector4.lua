-- Vector4: a table {x, y, z, w} with this metatable.
local sqrt = math.sqrt
local setmetatable, rawget, tostring, type = setmetatable, rawget, tostring, type
local kEpsilon = 0.00001
local kEqualitySqr = 9.99999944e-11

Vector4 = {}
local Vector4 = Vector4
local getters = {}

Vector4.__index = function(v, key)
  local member = rawget(Vector4, key)
  if member ~= nil then return member end
  local getter = getters[key]
  if getter ~= nil then return getter(v) end
  return nil
end

local function new(x, y, z, w) return setmetatable({ x = x or 0, y = y or 0, z = z or 0, w = w or 0 }, Vector4) end
Vector4.New = new

function Vector4:Set(x, y, z, w)
  self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 0
  return self
end
function Vector4:Get() return self.x, self.y, self.z, self.w end
function Vector4:Clone() return new(self.x, self.y, self.z, self.w) end
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.SqrMagnitude(v) return Vector4.Dot(v, v) end
function Vector4.Magnitude(v) return sqrt(Vector4.Dot(v, v)) end
function Vector4.Normalize(v)
  local length = Vector4.Magnitude(v)
  if length > kEpsilon then return new(v.x / length, v.y / length, v.z / length, v.w / length) end
  return new(0, 0, 0, 0)
end
function Vector4.Distance(a, b) return Vector4.Magnitude(a - b) end
function Vector4.LerpUnclamped(a, b, t)
  return new(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
end
function Vector4.Lerp(a, b, t)
  t = t < 0 and 0 or (t > 1 and 1 or t)
  return Vector4.LerpUnclamped(a, b, t)
end
function Vector4.Scale(a, b) return new(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w) end
function Vector4.Equals(a, b)
  local dx, dy, dz, dw = a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w
  return dx * dx + dy * dy + dz * dz + dw * dw < kEqualitySqr
end

getters.magnitude = Vector4.Magnitude
getters.sqrMagnitude = Vector4.SqrMagnitude
getters.normalized = Vector4.Normalize

Vector4.__add = function(a, b) return new(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
Vector4.__sub = function(a, b) return new(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
Vector4.__mul = function(a, b)
  if type(a) == "number" then return new(a * b.x, a * b.y, a * b.z, a * b.w) end
  if type(b) == "number" then return new(a.x * b, a.y * b, a.z * b, a.w * b) end
  return new(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w)
end
Vector4.__div = function(a, b) return new(a.x / b, a.y / b, a.z / b, a.w / b) end
Vector4.__unm = function(v) return new(-v.x, -v.y, -v.z, -v.w) end
Vector4.__eq = Vector4.Equals
Vector4.__tostring = function(v)
  return "(" .. tostring(v.x) .. ", " .. tostring(v.y) .. ", " .. tostring(v.z) .. ", " .. tostring(v.w) .. ")"
end

local constants = {
  zero = function() return new(0, 0, 0, 0) end,
  one = function() return new(1, 1, 1, 1) end,
}
setmetatable(Vector4, {
  __index = function(_, key)
    local constant = constants[key]
    if constant ~= nil then return constant() end
    return nil
  end,
  __call = function(_, x, y, z, w) return new(x, y, z, w) end,
})

return Vector4
