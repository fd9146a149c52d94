-- Color: a table {r, g, b, a} with this metatable; channels nominally 0..1, alpha 1 by default.
local setmetatable, rawget, tostring, type = setmetatable, rawget, tostring, type
local kEqualitySqr = 9.99999944e-11

Color = {}
local Color = Color
local getters = {}

Color.__index = function(c, key)
  local member = rawget(Color, key)
  if member ~= nil then return member end
  local getter = getters[key]
  if getter ~= nil then return getter(c) end
  return nil
end

local function new(r, g, b, a) return setmetatable({ r = r or 0, g = g or 0, b = b or 0, a = a or 1 }, Color) end
Color.New = new

function Color:Set(r, g, b, a)
  self.r, self.g, self.b, self.a = r or 0, g or 0, b or 0, a or 1
  return self
end
function Color:Get() return self.r, self.g, self.b, self.a end
function Color:Clone() return new(self.r, self.g, self.b, self.a) end
function Color.LerpUnclamped(x, y, t)
  return new(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t)
end
function Color.Lerp(x, y, t)
  t = t < 0 and 0 or (t > 1 and 1 or t)
  return Color.LerpUnclamped(x, y, t)
end
-- Perceived brightness.
function Color.GrayScale(c) return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b end
function Color.Equals(x, y)
  local dr, dg, db, da = x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a
  return dr * dr + dg * dg + db * db + da * da < kEqualitySqr
end

getters.grayscale = Color.GrayScale

Color.__add = function(x, y) return new(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a) end
Color.__sub = function(x, y) return new(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a) end
Color.__mul = function(x, y)
  if type(x) == "number" then return new(x * y.r, x * y.g, x * y.b, x * y.a) end
  if type(y) == "number" then return new(x.r * y, x.g * y, x.b * y, x.a * y) end
  return new(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a)
end
Color.__div = function(x, d) return new(x.r / d, x.g / d, x.b / d, x.a / d) end
Color.__eq = Color.Equals
Color.__tostring = function(c)
  return "RGBA(" .. tostring(c.r) .. ", " .. tostring(c.g) .. ", " .. tostring(c.b) .. ", " .. tostring(c.a) .. ")"
end

local constants = {
  red = function() return new(1, 0, 0, 1) end,
  green = function() return new(0, 1, 0, 1) end,
  blue = function() return new(0, 0, 1, 1) end,
  white = function() return new(1, 1, 1, 1) end,
  black = function() return new(0, 0, 0, 1) end,
  yellow = function() return new(1, 0.92156863, 0.015686275, 1) end,
  cyan = function() return new(0, 1, 1, 1) end,
  magenta = function() return new(1, 0, 1, 1) end,
  gray = function() return new(0.5, 0.5, 0.5, 1) end,
  grey = function() return new(0.5, 0.5, 0.5, 1) end,
  clear = function() return new(0, 0, 0, 0) end,
}
setmetatable(Color, {
  __index = function(_, key)
    local constant = constants[key]
    if constant ~= nil then return constant() end
    return nil
  end,
  __call = function(_, r, g, b, a) return new(r, g, b, a) end,
})

return Color
