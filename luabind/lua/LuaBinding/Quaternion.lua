-- Quaternion: a table {x, y, z, w} with this metatable; the ordinary quaternion algebra read in
-- the engine's left-handed space. Euler angles are degrees applied roll (z), then pitch (x),
-- then yaw (y):  Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward),
-- so +90 yaw turns forward into right and +90 pitch turns forward down. eulerAngles reports
-- each angle in 0..360. Needs Vector3.lua.
local sqrt, sin, cos, acos, asin, atan2, abs, min, fmod =
  math.sqrt, math.sin, math.cos, math.acos, math.asin, math.atan2, math.abs, math.min, math.fmod
local setmetatable, rawget, tostring = setmetatable, rawget, tostring
local Vector3 = Vector3
local kEpsilon = 0.000001
local kVectorEpsilon = 0.00001
local kDeg2Rad = math.pi / 180
local kRad2Deg = 180 / math.pi

Quaternion = {}
local Quaternion = Quaternion
local getters = {}

Quaternion.__index = function(q, key)
  local member = rawget(Quaternion, key)
  if member ~= nil then return member end
  local getter = getters[key]
  if getter ~= nil then return getter(q) end
  return nil
end

local function new(x, y, z, w) return setmetatable({ x = x or 0, y = y or 0, z = z or 0, w = w or 1 }, Quaternion) end
Quaternion.New = new

function Quaternion:Set(x, y, z, w)
  self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 1
  return self
end
function Quaternion:Get() return self.x, self.y, self.z, self.w end
function Quaternion:Clone() return new(self.x, self.y, self.z, self.w) end

local function multiply(a, b)
  return new(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
             a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
             a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
             a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end

-- The vector turned by q (q * v).
local function rotate(q, v)
  local x2, y2, z2 = q.x * 2, q.y * 2, q.z * 2
  local xx, yy, zz = q.x * x2, q.y * y2, q.z * z2
  local xy, xz, yz = q.x * y2, q.x * z2, q.y * z2
  local wx, wy, wz = q.w * x2, q.w * y2, q.w * z2
  return Vector3.New((1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                     (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
                     (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z)
end

function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end

function Quaternion.Normalize(q)
  local length = sqrt(Quaternion.Dot(q, q))
  if length < kVectorEpsilon then return new(0, 0, 0, 1) end
  return new(q.x / length, q.y / length, q.z / length, q.w / length)
end
function Quaternion:SetNormalize()
  local n = Quaternion.Normalize(self)
  self.x, self.y, self.z, self.w = n.x, n.y, n.z, n.w
  return self
end

function Quaternion.Inverse(q)
  local sqr = Quaternion.Dot(q, q)
  if sqr == 0 then return new(0, 0, 0, 1) end
  return new(-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr)
end

-- Rotation of angle degrees about axis; identity for a zero axis.
function Quaternion.AngleAxis(angle, axis)
  local length = sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z)
  if length < kVectorEpsilon then return new(0, 0, 0, 1) end
  local half = angle * kDeg2Rad * 0.5
  local s = sin(half) / length
  return new(axis.x * s, axis.y * s, axis.z * s, cos(half))
end

-- Euler(x, y, z) or Euler(vector).
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local hx, hy, hz = (x or 0) * kDeg2Rad * 0.5, (y or 0) * kDeg2Rad * 0.5, (z or 0) * kDeg2Rad * 0.5
  local yaw = new(0, sin(hy), 0, cos(hy))
  local pitch = new(sin(hx), 0, 0, cos(hx))
  local roll = new(0, 0, sin(hz), cos(hz))
  return multiply(multiply(yaw, pitch), roll)
end

local function wrap360(degrees)
  local wrapped = fmod(degrees, 360)
  if wrapped < 0 then wrapped = wrapped + 360 end
  if wrapped >= 360 then wrapped = 0 end
  wrapped = wrapped + 0  -- -0 reads as 0
  return wrapped
end

-- Euler angles (x pitch, y yaw, z roll) in 0..360; looking straight up or down the whole turn
-- is reported as yaw.
function Quaternion.ToEulerAngles(q)
  local n = Quaternion.Normalize(q)
  local x, y, z, w = n.x, n.y, n.z, n.w
  local m02 = 2 * (x * z + w * y)
  local m22 = 1 - 2 * (x * x + y * y)
  local m10 = 2 * (x * y + w * z)
  local m11 = 1 - 2 * (x * x + z * z)
  local m12 = 2 * (y * z - w * x)
  local m00 = 1 - 2 * (y * y + z * z)
  local m20 = 2 * (x * z - w * y)
  local s = -m12
  s = s < -1 and -1 or (s > 1 and 1 or s)
  local pitch = asin(s)
  local yaw, roll
  if sqrt(m02 * m02 + m22 * m22) > 1e-6 then
    yaw = atan2(m02, m22)
    roll = atan2(m10, m11)
  else
    roll = 0
    yaw = atan2(-m20, m00)
  end
  return Vector3.New(wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg))
end

-- Angle in degrees (0..180) of the rotation from a to b.
function Quaternion.Angle(a, b)
  local cosine = min(abs(Quaternion.Dot(a, b)), 1)
  if cosine > 1 - kEpsilon then return 0 end
  return acos(cosine) * 2 * kRad2Deg
end

function Quaternion.LerpUnclamped(a, b, t)
  local sign = Quaternion.Dot(a, b) < 0 and -1 or 1
  return Quaternion.Normalize(new(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                                  a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t))
end
function Quaternion.Lerp(a, b, t)
  t = t < 0 and 0 or (t > 1 and 1 or t)
  return Quaternion.LerpUnclamped(a, b, t)
end

function Quaternion.SlerpUnclamped(a, b, t)
  local cosine = Quaternion.Dot(a, b)
  local bx, by, bz, bw = b.x, b.y, b.z, b.w
  if cosine < 0 then
    bx, by, bz, bw, cosine = -bx, -by, -bz, -bw, -cosine
  end
  if cosine > 1 - kEpsilon then
    return Quaternion.LerpUnclamped(a, new(bx, by, bz, bw), t)
  end
  local theta = acos(min(cosine, 1))
  local sinTheta = sin(theta)
  local wa, wb = sin((1 - t) * theta) / sinTheta, sin(t * theta) / sinTheta
  return Quaternion.Normalize(new(a.x * wa + bx * wb, a.y * wa + by * wb, a.z * wa + bz * wb, a.w * wa + bw * wb))
end
function Quaternion.Slerp(a, b, t)
  t = t < 0 and 0 or (t > 1 and 1 or t)
  return Quaternion.SlerpUnclamped(a, b, t)
end

function Quaternion.RotateTowards(from, to, maxDegreesDelta)
  local angle = Quaternion.Angle(from, to)
  if angle == 0 then return to:Clone() end
  return Quaternion.SlerpUnclamped(from, to, min(1, maxDegreesDelta / angle))
end

local function orthoNormal(v)
  if abs(v.z) > 0.70710678 then
    local k = 1 / sqrt(v.y * v.y + v.z * v.z)
    return Vector3.New(0, -v.z * k, v.y * k)
  end
  local k = 1 / sqrt(v.x * v.x + v.y * v.y)
  return Vector3.New(-v.y * k, v.x * k, 0)
end

-- The shortest arc turning direction from onto direction to.
function Quaternion.FromToRotation(from, to)
  local a, b = Vector3.Normalize(from), Vector3.Normalize(to)
  if Vector3.SqrMagnitude(a) == 0 or Vector3.SqrMagnitude(b) == 0 then return new(0, 0, 0, 1) end
  local cosine = Vector3.Dot(a, b)
  if cosine >= 1 - kEpsilon then return new(0, 0, 0, 1) end
  if cosine <= -1 + kEpsilon then
    local axis = orthoNormal(a)
    return new(axis.x, axis.y, axis.z, 0)
  end
  local axis = Vector3.Cross(a, b)
  return Quaternion.Normalize(new(axis.x, axis.y, axis.z, 1 + cosine))
end

-- The rotation whose forward (+z) points along forward with up in the plane of forward and up.
function Quaternion.LookRotation(forward, up)
  up = up or Vector3.New(0, 1, 0)
  local f = Vector3.Normalize(forward)
  if Vector3.SqrMagnitude(f) == 0 then return new(0, 0, 0, 1) end
  local right = Vector3.Cross(up, f)
  local rightLength = Vector3.Magnitude(right)
  if rightLength < kVectorEpsilon then
    return Quaternion.FromToRotation(Vector3.New(0, 0, 1), f)
  end
  right = right / rightLength
  local trueUp = Vector3.Cross(f, right)
  local m00, m01, m02 = right.x, trueUp.x, f.x
  local m10, m11, m12 = right.y, trueUp.y, f.y
  local m20, m21, m22 = right.z, trueUp.z, f.z
  local trace = m00 + m11 + m22
  local q
  if trace > 0 then
    local s = 0.5 / sqrt(trace + 1)
    q = new((m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25 / s)
  elseif m00 > m11 and m00 > m22 then
    local s = 2 * sqrt(1 + m00 - m11 - m22)
    q = new(0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s)
  elseif m11 > m22 then
    local s = 2 * sqrt(1 + m11 - m00 - m22)
    q = new((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s)
  else
    local s = 2 * sqrt(1 + m22 - m00 - m11)
    q = new((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s)
  end
  return Quaternion.Normalize(q)
end

-- Same rotation within the engine's tolerance (q and -q differ here, as in the engine).
function Quaternion.Equals(a, b) return Quaternion.Dot(a, b) > 1 - kEpsilon end

getters.eulerAngles = Quaternion.ToEulerAngles
getters.normalized = Quaternion.Normalize

Quaternion.__mul = function(a, b)
  if b.w ~= nil then return multiply(a, b) end
  return rotate(a, b)
end
Quaternion.__unm = function(q) return new(-q.x, -q.y, -q.z, -q.w) end
Quaternion.__eq = Quaternion.Equals
Quaternion.__tostring = function(q)
  return "(" .. tostring(q.x) .. ", " .. tostring(q.y) .. ", " .. tostring(q.z) .. ", " .. tostring(q.w) .. ")"
end

local constants = { identity = function() return new(0, 0, 0, 1) end }
setmetatable(Quaternion, {
  __index = function(_, key)
    local constant = constants[key]
    if constant ~= nil then return constant() end
    return nil
  end,
  __call = function(_, x, y, z, w) return new(x, y, z, w) end,
})

return Quaternion
