-- Class registration seen from scripts: the test classes of TestClasses_lua.cpp.
local cases = {}

function cases.constructors_choose_by_count()
  local plain = Counter.New()
  local started = Counter.New(5)
  expect_eq(plain.value, 0)
  expect_eq(started.value, 5)
  expect_error("no overload of 'Counter.New' takes (number, number)", Counter.New, 1, 2)
end

function cases.methods_overload_by_count()
  local c = Counter.New(10)
  expect_eq(c:Add(), 11)
  expect_eq(c:Add(4), 15)
  expect_eq(c:Add(1, 2), 18)
end

function cases.methods_overload_by_type()
  local c = Counter.New()
  expect_eq(c:Describe(3), "int:3")
  expect_eq(c:Describe(2.5), "double:2.500000")
  expect_eq(c:Describe("x"), "string:x")
  expect_error("no overload of 'Counter.Describe' takes (boolean)", function() return c:Describe(true) end)
  -- The integer form of a static overload pair wins for integral numbers only.
  expect_eq(Counter.Sum(1, 2), 3)
  expect_eq(Counter.Sum(1, 2.25), 3.75)
end

function cases.argument_errors_name_the_expected_type()
  local c = Counter.New()
  expect_error("number expected, got string", function() return c:Add("a") end)
  expect_error("number is out of the integer range", function() return c:Add(1e20) end)
  expect_error("bad self: Counter expected", function() return c.Add(42) end)
end

function cases.integer_arguments_cut_the_fraction_then_check_the_range()
  local accepted = {
    {Counter.Byte, -0.5, 0}, {Counter.Byte, 255.9, 255}, {Counter.Byte, "7.5", 7},
    {Counter.Int32, -2.5, -2}, {Counter.Int32, 2147483647.9, 2147483647},
    {Counter.Int32, -2147483648.9, -2147483648},
  }
  for i, case in ipairs(accepted) do
    expect_eq(case[1](case[2]), case[3], "accepted case " .. i)
  end
  local refused = {
    {Counter.Byte, -1}, {Counter.Byte, 256}, {Counter.Byte, 0 / 0}, {Counter.Int32, 2147483648},
    {Counter.Int32, -2147483649}, {Counter.Int32, 1 / 0}, {Counter.Int32, -1 / 0},
  }
  for _, case in ipairs(refused) do
    expect_error("number is out of the integer range", case[1], case[2])
  end
end

function cases.properties_read_only_and_read_write()
  local c = Counter.New(1)
  c.step = 5
  expect_eq(c.step, 5)
  expect_eq(c:Add(), 6)
  expect_error("property 'value' of class 'Counter' is read-only", function() c.value = 3 end)
  expect_error("class 'Counter' has no property 'nothing'", function() c.nothing = 1 end)
  expect_eq(c.nothing, nil)
end

function cases.statics_with_a_dot()
  expect_eq(Counter.Version(), "1.0")
  expect_eq(Counter.answer, 42)
  Counter.created = 7
  expect_eq(Counter.created, 7)
  expect_error("property 'answer' of class 'Counter' is read-only", function() Counter.answer = 1 end)
  expect_eq(Counter.LIMIT, 100)
  expect_eq(Counter.NAME, "counter")
  expect_eq(Counter.New().LIMIT, 100)
  expect_error("property 'LIMIT' of class 'Counter' is read-only", function() Counter.LIMIT = 1 end)
end

function cases.inheritance_finds_base_members()
  local l = LabeledCounter.New("hp")
  expect_eq(l:Add(3), 3)
  l.step = 2
  expect_eq(l:Add(), 5)
  expect_eq(l:Label(), "hp=5")
  l.label = "mp"
  expect_eq(l:Label(), "mp=5")
  expect_error("property 'value' of class 'LabeledCounter' is read-only", function() l.value = 1 end)
  -- A derived value is accepted where the base is expected, not the other way round.
  expect_eq(Counter.Add(l, 1), 6)
  expect_error("bad self: LabeledCounter expected", function() return LabeledCounter.Label(Counter.New()) end)
end

function cases.exceptions_keep_their_message()
  local c = Counter.New()
  local ok, message = pcall(c.Fail, c, "badly")
  expect_eq(ok, false)
  expect(tostring(message):find("Counter failed: badly", 1, true), tostring(message))
  -- The interpreter is fine afterwards.
  expect_eq(c:Add(1), 1)
end

function cases.containers_optional_and_multiple_results()
  local c = Counter.New(2)
  expect_eq(c:History(3), { 2, 4, 6 })
  expect_eq(c:Maybe(true), "here")
  expect_eq(c:Maybe(false), nil)
  local value, text = c:Pair()
  expect_eq(value, 2)
  expect_eq(text, "pair")
end

function cases.enums_accept_numbers_and_names()
  local c = Counter.New()
  expect_eq(Mood.Angry, 2)
  c:SetMood(Mood.Sleepy)
  expect_eq(c.mood, 5)
  c:SetMood("Angry")
  expect_eq(c.mood, 2)
  expect_error("Mood expected, got 3 (valid: Calm, Angry, Sleepy)", function() c:SetMood(3) end)
  expect_error("Mood expected, got 'Happy' (valid: Calm, Angry, Sleepy)", function() c:SetMood("Happy") end)
end

function cases.values_are_owned_by_their_userdata()
  local before = collectgarbage("count")
  for _ = 1, 2000 do
    Counter.New(1):Add(1)
  end
  collectgarbage()
  collectgarbage()
  expect(collectgarbage("count") < before + 64, "owned values are collected")
  expect_eq(tostring(Counter.New()):match("^Counter: "), "Counter: ")
end

function cases.class_tables_can_be_extended()
  function Counter.Extra(x) return x + 1 end
  expect_eq(Counter.Extra(1), 2)
  expect_eq(tostring(Counter), "class Counter")
end

return cases
