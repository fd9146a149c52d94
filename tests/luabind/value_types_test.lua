-- The Lua value types against the engine's math (MathProbe calls the C++ functions) and their
-- round trips through C++.
local cases = {}

local function near(a, b, tolerance)
  return math.abs(a - b) <= (tolerance or 1e-5)
end

local function expect_vector(actual, expected, tolerance, label)
  local ok = near(actual.x, expected.x, tolerance) and near(actual.y, expected.y, tolerance) and
    near(actual.z, expected.z, tolerance)
  expect(ok, (label or "vector") .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual))
end

-- Same rotation (q and -q alike).
local function expect_rotation(actual, expected, label)
  expect(math.abs(Quaternion.Dot(actual, expected)) > 1 - 1e-5,
    (label or "rotation") .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual))
end

function cases.round_trips_keep_every_component()
  local v2 = MathProbe.EchoVector2(Vector2.New(1.5, -2))
  expect_eq({ v2.x, v2.y }, { 1.5, -2 })
  expect_eq(getmetatable(v2), Vector2)
  local v3 = MathProbe.EchoVector3(Vector3.New(1, 2, 3))
  expect_eq(getmetatable(v3), Vector3)
  expect(v3 == Vector3.New(1, 2, 3))
  local v4 = MathProbe.EchoVector4(Vector4.New(1, 2, 3, 4))
  expect_eq({ v4.x, v4.y, v4.z, v4.w }, { 1, 2, 3, 4 })
  local q = MathProbe.EchoQuaternion(Quaternion.New(0.1, 0.2, 0.3, 0.9))
  expect(near(q.x, 0.1) and near(q.y, 0.2) and near(q.z, 0.3) and near(q.w, 0.9), tostring(q))
  expect_eq(getmetatable(q), Quaternion)
  local c = MathProbe.EchoColor(Color.New(0.25, 0.5, 0.75))
  expect_eq({ c.r, c.g, c.b, c.a }, { 0.25, 0.5, 0.75, 1 })
  expect_eq(getmetatable(c), Color)
  -- Plain tables with the fields are accepted; a missing field reads 0.
  expect_eq(MathProbe.Grow({ x = 1, y = 2 }), Vector3.New(2, 4, 0))
  expect_error("Vector3 expected, got number", MathProbe.Grow, 5)
  expect_error("Vector3 expected, got table", MathProbe.Grow, { x = "a" })
end

function cases.overloads_tell_value_types_apart_by_metatable()
  expect_eq(MathProbe.Overload(Vector3.New(1, 2, 3)), "vector3")
  expect_eq(MathProbe.Overload(Color.New(1, 0, 0)), "color")
end

function cases.vector_operators_and_helpers()
  local a, b = Vector3.New(1, 2, 3), Vector3.New(4, 5, 6)
  expect_eq(a + b, Vector3.New(5, 7, 9))
  expect_eq(b - a, Vector3.New(3, 3, 3))
  expect_eq(a * 2, Vector3.New(2, 4, 6))
  expect_eq(2 * a, Vector3.New(2, 4, 6))
  expect_eq(b / 2, Vector3.New(2, 2.5, 3))
  expect_eq(-a, Vector3.New(-1, -2, -3))
  expect_eq(Vector3.Dot(a, b), 32)
  expect_eq(Vector3.Cross(Vector3.up, Vector3.forward), Vector3.right)
  expect(near(Vector3.Distance(a, b), math.sqrt(27)))
  expect(near(a:Magnitude(), math.sqrt(14)))
  expect(near(a.magnitude, math.sqrt(14)))
  expect_eq(Vector3.Lerp(a, b, 2), b)
  expect_eq(Vector3.Lerp(a, b, 0.5), Vector3.New(2.5, 3.5, 4.5))
  expect(near(Vector3.Angle(Vector3.right, Vector3.up), 90))
  expect(near(Vector3.Angle(a, b), MathProbe.Angle(a, b), 1e-4))
  expect_eq(Vector3.Angle(Vector3.zero, a), 0)
  expect_eq(Vector2.New(3, 4):Magnitude(), 5)
  expect_eq(Vector2.New(1, 1) + Vector2.one, Vector2.New(2, 2))
end

function cases.normalize_is_zero_at_or_below_the_epsilon()
  expect_eq(Vector3.New(0.00001, 0, 0):Normalize(), Vector3.zero)
  expect_eq(Vector3.New(0, 0, 0):Normalize(), Vector3.zero)
  expect_vector(Vector3.New(0.00002, 0, 0):Normalize(), Vector3.New(1, 0, 0))
  expect_vector(Vector3.New(3, 0, 4).normalized, Vector3.New(0.6, 0, 0.8))
  expect_eq(Vector2.New(0.000005, 0):Normalize(), Vector2.zero)
end

function cases.constants_are_fresh_values()
  local z = Vector3.zero
  z.x = 5
  expect_eq(Vector3.zero, Vector3.New(0, 0, 0))
  expect_eq(Vector3.one, Vector3.New(1, 1, 1))
  expect_eq(Vector3.back, Vector3.New(0, 0, -1))
end

function cases.euler_follows_the_engine_conventions()
  for _, e in ipairs({ { 0, 90, 0 }, { 90, 0, 0 }, { 0, 0, 90 }, { 30, 45, 60 }, { -20, 200, 10 } }) do
    local lua = Quaternion.Euler(e[1], e[2], e[3])
    local engine = MathProbe.Euler(Vector3.New(e[1], e[2], e[3]))
    expect_rotation(lua, engine, table.concat(e, ","))
    expect_vector(lua.eulerAngles, MathProbe.ToEuler(engine), 1e-3, "eulerAngles " .. table.concat(e, ","))
  end
  -- Yaw turns forward to the right, pitch turns it down, roll turns right up.
  expect_vector(Quaternion.Euler(0, 90, 0) * Vector3.forward, Vector3.right)
  expect_vector(Quaternion.Euler(90, 0, 0) * Vector3.forward, Vector3.down)
  expect_vector(Quaternion.Euler(0, 0, 90) * Vector3.right, Vector3.up)
end

function cases.rotation_matches_the_engine()
  local q = Quaternion.Euler(10, 70, -30)
  local v = Vector3.New(1, -2, 0.5)
  expect_vector(q * v, MathProbe.Rotate(q, v), 1e-5)
  local composed = Quaternion.Euler(0, 90, 0) * Quaternion.Euler(90, 0, 0)
  expect_vector(composed * Vector3.forward, MathProbe.Rotate(composed, Vector3.forward))
  expect_rotation(Quaternion.Inverse(q) * q, Quaternion.identity)
  expect(near(Quaternion.Angle(Quaternion.identity, Quaternion.Euler(0, 90, 0)), 90, 1e-4))
end

function cases.look_rotation_and_slerp_match_the_engine()
  local cases_ = {
    { Vector3.New(1, 0, 1), Vector3.up },
    { Vector3.New(0, 1, 0.001), Vector3.up },
    { Vector3.New(-3, 2, -1), Vector3.New(0, 1, 0.2) },
    { Vector3.New(0, 5, 0), Vector3.up },
  }
  for i, c in ipairs(cases_) do
    local lua = Quaternion.LookRotation(c[1], c[2])
    expect_rotation(lua, MathProbe.LookRotation(c[1], c[2]), "LookRotation " .. i)
    expect_vector(lua * Vector3.forward, c[1]:Normalize(), 1e-4, "forward " .. i)
  end
  expect_rotation(Quaternion.LookRotation(Vector3.zero), Quaternion.identity)
  local a, b = Quaternion.Euler(0, 10, 0), Quaternion.Euler(40, 120, 5)
  for _, t in ipairs({ 0, 0.25, 0.5, 1, 2 }) do
    expect_rotation(Quaternion.Slerp(a, b, t), MathProbe.Slerp(a, b, t), "Slerp " .. t)
  end
end

function cases.colours()
  expect_eq(Color.New(1, 0, 0), Color.red)
  expect_eq(Color.red + Color.blue, Color.New(1, 0, 1, 2))
  expect_eq(Color.white * 0.5, Color.New(0.5, 0.5, 0.5, 0.5))
  expect_eq(Color.Lerp(Color.black, Color.white, 0.5), Color.New(0.5, 0.5, 0.5, 1))
  expect_eq(Color.clear.a, 0)
end

return cases
