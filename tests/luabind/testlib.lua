-- Assertions for Lua test scripts run by LuaTestRunner. A failed expectation is reported with
-- its file and line and the case goes on, so one run shows every failing assertion.

local function where(level)
  local info = debug.getinfo(level + 1, "Sl")
  return info.short_src .. ":" .. info.currentline
end

local function show(value, seen)
  if type(value) == "string" then
    return string.format("%q", value)
  elseif type(value) ~= "table" then
    return tostring(value)
  end
  seen = seen or {}
  if seen[value] then
    return "<cycle>"
  end
  seen[value] = true
  local keys = {}
  for k in pairs(value) do
    keys[#keys + 1] = k
  end
  table.sort(keys, function(a, b)
    return tostring(a) < tostring(b)
  end)
  local parts = {}
  for _, k in ipairs(keys) do
    parts[#parts + 1] = "[" .. show(k) .. "]=" .. show(value[k], seen)
  end
  seen[value] = nil
  return "{" .. table.concat(parts, ", ") .. "}"
end

local function same(a, b)
  if type(a) ~= type(b) then
    return false
  end
  if type(a) ~= "table" then
    return a == b or (a ~= a and b ~= b)
  end
  for k, v in pairs(a) do
    if not same(v, b[k]) then
      return false
    end
  end
  for k in pairs(b) do
    if a[k] == nil then
      return false
    end
  end
  return true
end

show_value = show
deep_equal = same

function expect(condition, message)
  if not condition then
    report_failure(where(2) .. ": " .. (message or "expectation failed"))
  end
  return condition
end

-- Deep equality for tables; NaN equals NaN.
function expect_eq(actual, expected, label)
  if not same(actual, expected) then
    report_failure(where(2) .. ": " .. (label and label .. ": " or "") .. "expected " .. show(expected) ..
                     ", got " .. show(actual))
    return false
  end
  return true
end

-- For functions that fail by returning nil (or false) and a message: the message must contain
-- `fragment` (plain text).
function expect_failure(fragment, value, message)
  if value ~= nil and value ~= false then
    report_failure(where(2) .. ": expected a failure mentioning " .. show(fragment) .. ", got " .. show(value))
    return false
  end
  if type(message) ~= "string" or not message:find(fragment, 1, true) then
    report_failure(where(2) .. ": expected a message mentioning " .. show(fragment) .. ", got " .. show(message))
    return false
  end
  return true
end

-- The call must raise an error whose message contains `fragment`.
function expect_error(fragment, f, ...)
  local ok, message = pcall(f, ...)
  if ok or not tostring(message):find(fragment, 1, true) then
    report_failure(where(2) .. ": expected an error mentioning " .. show(fragment) .. ", got " ..
                     (ok and "no error" or show(message)))
    return false
  end
  return true
end

-- Fails the case at once (for preconditions the rest depends on).
function require_ok(value, message)
  if not value then
    error(where(2) .. ": " .. tostring(message), 0)
  end
  return value
end
