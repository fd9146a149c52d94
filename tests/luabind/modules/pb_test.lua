-- The "pb" module through the real interpreter: schemas, round trips, wire bytes and errors.
local pb = require "pb"
local T = {}

local SCHEMA = [[
syntax = "proto3";
package t;

enum Color { RED = 0; GREEN = 1; BLUE = 2; }

message Scalars {
  int32 i32 = 1;   int64 i64 = 2;   uint32 u32 = 3;    uint64 u64 = 4;
  sint32 s32 = 5;  sint64 s64 = 6;  fixed32 f32 = 7;   fixed64 f64 = 8;
  sfixed32 sf32 = 9; sfixed64 sf64 = 10; float fl = 11; double db = 12;
  bool b = 13; string str = 14; bytes raw = 15; Color color = 16;
}

message Inner { int32 id = 1; string name = 2; }

message Outer {
  Inner inner = 1;
  repeated Inner items = 2;
  repeated int32 packed = 3;
  repeated int32 unpacked = 4 [packed = false];
  map<string, int32> counts = 5;
  map<int64, Inner> by_id = 6;
  repeated string tags = 7;
  repeated Color colors = 8;
  oneof choice { string text = 9; int32 number = 10; Inner sub = 11; }
  optional int32 maybe = 12;
  Outer next = 13;
}
]]

local SCHEMA2 = [[
syntax = "proto2";
package t2;
enum Level { LOW = 1; HIGH = 2; }
message Defaults {
  optional int32 n = 1 [default = 42];
  optional string s = 2 [default = "hi"];
  optional Level level = 3 [default = HIGH];
  optional bool flag = 4;
  optional Sub sub = 5;
}
message Sub { optional int32 x = 1; }
message Required { required int32 need = 1; optional int32 other = 2; }
]]

local function load_schemas()
  require_ok(pb.load(SCHEMA, "t.proto"))
  require_ok(pb.load(SCHEMA2, "t2.proto"))
end

local function hex(s)
  return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

local function round_trip(type_name, value)
  local bytes, err = pb.encode(type_name, value)
  if not expect(bytes, err) then
    return nil
  end
  local decoded, derr = pb.decode(type_name, bytes)
  expect(decoded, derr)
  return decoded, bytes
end

local ZERO_SCALARS = {
  i32 = 0, i64 = 0, u32 = 0, u64 = 0, s32 = 0, s64 = 0, f32 = 0, f64 = 0, sf32 = 0, sf64 = 0,
  fl = 0, db = 0, b = false, str = "", raw = "", color = "RED",
}

function T.scalars_of_every_type_round_trip()
  load_schemas()
  local value = {
    i32 = -5, i64 = -1234567890123, u32 = 4000000000, u64 = 1234567890123, s32 = -77, s64 = -9876543210,
    f32 = 3000000000, f64 = 8, sf32 = -2000000000, sf64 = -42, fl = 1.5, db = -0.1, b = true,
    str = "héllo", raw = "a\0b\255\0", color = "BLUE",
  }
  expect_eq(round_trip("t.Scalars", value), value)
end

function T.known_wire_bytes()
  load_schemas()
  local cases = {
    {"t.Scalars", {i32 = 150}, "089601"},
    {"t.Scalars", {s32 = -1}, "2801"},
    {"t.Scalars", {i32 = -1}, "08ffffffffffffffffff01"},
    {"t.Scalars", {str = "hi"}, "72026869"},
    {"t.Scalars", {color = 2}, "8001" .. "02"},
    {"t.Outer", {packed = {1, 2, 300}}, "1a040102ac02"},
    {"t.Outer", {unpacked = {1, 2}}, "20012002"},
    {"t.Scalars", {}, ""},
  }
  for i, case in ipairs(cases) do
    local bytes, err = pb.encode(case[1], case[2])
    expect_eq(bytes and hex(bytes), case[3], "case " .. i .. " " .. tostring(err))
  end
  -- Parsers accept both encodings of a repeated scalar.
  expect_eq(pb.decode("t.Outer", "\26\2\1\2").packed, {1, 2})
  expect_eq(pb.decode("t.Outer", "\24\1\24\2").packed, {1, 2})
  expect_eq(pb.decode("t.Outer", "\34\2\1\2").unpacked, {1, 2})
end

-- Beyond 2^53 a double loses digits, so 64-bit values decode to decimal strings there.
function T.int64_extremes_are_lossless()
  load_schemas()
  local cases = {
    {"i64", 9007199254740992, 9007199254740992},
    {"i64", -9007199254740992, -9007199254740992},
    {"i64", "9007199254740993", "9007199254740993"},
    {"i64", "9223372036854775807", "9223372036854775807"},
    {"i64", "-9223372036854775808", "-9223372036854775808"},
    {"s64", "-9223372036854775808", "-9223372036854775808"},
    {"sf64", "9223372036854775807", "9223372036854775807"},
    {"u64", "18446744073709551615", "18446744073709551615"},
    {"f64", "18446744073709551615", "18446744073709551615"},
    {"u64", "42", 42},
    {"i64", 0x7fffffffffffffffLL, "9223372036854775807"},
    {"i64", -0x7fffffffffffffffLL - 1, "-9223372036854775808"},
    {"u64", 0xffffffffffffffffULL, "18446744073709551615"},
    {"i64", -3LL, -3},
    {"i32", -2147483648, -2147483648},
    {"i32", 2147483647, 2147483647},
    {"u32", 4294967295, 4294967295},
    {"sf32", "-2147483648", -2147483648},
  }
  for _, case in ipairs(cases) do
    local decoded = round_trip("t.Scalars", {[case[1]] = case[2]})
    expect_eq(decoded and decoded[case[1]], case[3], case[1] .. " = " .. tostring(case[2]))
  end
end

function T.integers_out_of_range_or_not_whole_fail()
  load_schemas()
  local cases = {
    {"i32", 2147483648, "out of range for int32"},
    {"i32", -2147483649, "out of range"},
    {"u32", -1, "out of range for uint32"},
    {"u64", -1, "out of range for uint64"},
    {"u64", "18446744073709551616", "expected an integer"},
    {"i64", "9223372036854775808", "out of range for int64"},
    {"i64", 2 ^ 63, "out of range"},
    {"i32", 1.5, "expected an integer, got 1.5"},
    {"i32", 0 / 0, "expected an integer"},
    {"i64", 1 / 0, "expected an integer"},
    {"i64", "12x", "expected an integer, got string \"12x\""},
    {"i64", "", "expected an integer"},
    {"u64", -1LL, "out of range"},
  }
  for _, case in ipairs(cases) do
    expect_failure(case[3], pb.encode("t.Scalars", {[case[1]] = case[2]}))
  end
end

function T.wrong_field_types_fail_with_the_field_path()
  load_schemas()
  local cases = {
    {"t.Scalars", {i32 = "x1"}, "i32: expected an integer"},
    {"t.Scalars", {b = 1}, "b: expected a boolean, got number"},
    {"t.Scalars", {str = 5}, "str: expected a string, got number"},
    {"t.Scalars", {db = "1.0"}, "db: expected a number, got string"},
    {"t.Scalars", {color = "PURPLE"}, "unknown name \"PURPLE\" of enum 't.Color'"},
    {"t.Scalars", {color = true}, "expected an enum name or number"},
    {"t.Scalars", {nope = 1}, "unknown field 'nope' in message 't.Scalars'"},
    {"t.Scalars", {[1] = 5}, "key of type number"},
    {"t.Outer", {inner = 5}, "inner: expected a table for message 't.Inner', got number"},
    {"t.Outer", {items = {{id = 1}, {id = "two"}}}, "items[2].id: expected an integer"},
    {"t.Outer", {items = {[1] = {}, [3] = {}}}, "items: expected an array"},
    {"t.Outer", {tags = {"a", 5}}, "tags[2]: expected a string"},
    {"t.Outer", {tags = "a"}, "tags: expected a table (array)"},
    {"t.Outer", {counts = {a = "x"}}, "counts[\"a\"]: expected an integer"},
    {"t.Outer", {counts = {[1] = 1}}, "counts[1]: expected a string, got number"},
    {"t.Outer", {by_id = {x = {id = 1}}}, "by_id[\"x\"]: expected an integer"},
    {"t.Outer", {next = {next = {inner = {id = {}}}}}, "next.next.inner.id: expected an integer, got table"},
    {"t.Scalars", {str = "\255\254"}, "not valid UTF-8"},
    {"t.Scalars", {str = "\237\160\128"}, "not valid UTF-8"},  -- an encoded surrogate
  }
  for i, case in ipairs(cases) do
    local bytes, err = pb.encode(case[1], case[2])
    expect_failure(case[3], bytes, err)
    expect(err == nil or err:find("encoding '" .. case[1] .. "'", 1, true), "case " .. i .. " names the type")
  end
  expect_failure("expected a table, got string", pb.encode("t.Scalars", "x"))
end

function T.nested_and_repeated_messages()
  load_schemas()
  local value = {
    inner = {id = 1, name = "one"},
    items = {{id = 2, name = "a"}, {id = 3, name = ""}, {}},
    tags = {"x", "", "z"},
    colors = {"GREEN", 0, 2},
    next = {next = {inner = {id = 9}}},
  }
  local decoded = round_trip("t.Outer", value)
  if not decoded then return end
  expect_eq(decoded.inner, {id = 1, name = "one"})
  expect_eq(decoded.items, {{id = 2, name = "a"}, {id = 3, name = ""}, {id = 0, name = ""}})
  expect_eq(decoded.tags, {"x", "", "z"})
  expect_eq(decoded.colors, {"GREEN", "RED", "BLUE"})
  expect_eq(decoded.next.next.inner.id, 9)
  expect_eq(decoded.next.inner, nil, "unset sub-message stays absent")
  expect_eq(decoded.next.items, {}, "unset repeated field reads as an empty table")
end

function T.maps_are_key_value_tables()
  load_schemas()
  local decoded = round_trip("t.Outer", {
    counts = {apples = 3, [""] = 0, pears = -1},
    by_id = {[7] = {id = 7, name = "seven"}, ["9223372036854775807"] = {name = "max"}, [-1] = {}},
  })
  if not decoded then return end
  expect_eq(decoded.counts, {apples = 3, [""] = 0, pears = -1})
  expect_eq(decoded.by_id, {
    [7] = {id = 7, name = "seven"},
    ["9223372036854775807"] = {id = 0, name = "max"},
    [-1] = {id = 0, name = ""},
  })
  expect_eq(pb.decode("t.Outer", "").counts, {})
end

function T.enums_by_name_or_number()
  load_schemas()
  expect_eq(round_trip("t.Scalars", {color = "GREEN"}).color, "GREEN")
  expect_eq(round_trip("t.Scalars", {color = 2}).color, "BLUE")
  -- proto3 enums are open: an undeclared number survives as a number.
  expect_eq(round_trip("t.Scalars", {color = 7}).color, 7)
  expect_eq(pb.decode("t.Scalars", "\128\1\5").color, 5)
  -- proto2 enums are closed.
  expect_failure("unknown number 7 of enum 't2.Level'", pb.encode("t2.Defaults", {level = 7}))
  expect_eq(round_trip("t2.Defaults", {level = 1}).level, "LOW")
end

function T.oneof_members_and_presence()
  load_schemas()
  local decoded = round_trip("t.Outer", {text = "hello"})
  expect_eq(decoded.text, "hello")
  expect_eq(decoded.number, nil)
  expect_eq(decoded.sub, nil)
  -- A zero value still selects its member.
  decoded = round_trip("t.Outer", {number = 0})
  expect_eq(decoded.number, 0)
  expect_eq(decoded.text, nil)
  expect_eq(round_trip("t.Outer", {sub = {id = 4}}).sub, {id = 4, name = ""})
  expect_failure("of oneof 'choice' is set too", pb.encode("t.Outer", {text = "a", number = 1}))
  -- A later member on the wire replaces an earlier one.
  local wire = pb.encode("t.Outer", {text = "a"}) .. pb.encode("t.Outer", {number = 5})
  decoded = pb.decode("t.Outer", wire)
  expect_eq({decoded.text, decoded.number}, {nil, 5})
  -- proto3 `optional` keeps presence too.
  expect_eq(round_trip("t.Outer", {}).maybe, nil)
  expect_eq(round_trip("t.Outer", {maybe = 0}).maybe, 0)
end

function T.unset_fields_read_as_defaults()
  load_schemas()
  local empty = pb.decode("t.Scalars", "")
  expect_eq(empty, ZERO_SCALARS)
  expect_eq(pb.decode("t2.Defaults", ""), {n = 42, s = "hi", level = "HIGH", flag = false})
  expect_eq(round_trip("t2.Defaults", {n = 0, sub = {}}), {n = 0, s = "hi", level = "HIGH", flag = false, sub = {x = 0}})
  local outer = pb.decode("t.Outer", "")
  expect_eq(outer, {items = {}, packed = {}, unpacked = {}, counts = {}, by_id = {}, tags = {}, colors = {}})
end

function T.required_fields_are_checked_both_ways()
  load_schemas()
  expect_failure("missing required fields: need", pb.encode("t2.Required", {other = 1}))
  expect_failure("missing required fields: need", pb.decode("t2.Required", "\16\1"))
  expect_eq(round_trip("t2.Required", {need = 3}), {need = 3, other = 0})
end

function T.malformed_bytes_fail()
  load_schemas()
  local cases = {
    {"t.Scalars", "\8\150", "truncated varint"},
    {"t.Scalars", "\8\255\255\255\255\255\255\255\255\255\255\1", "varint longer than ten bytes"},
    {"t.Scalars", "\114\5ab", "length past the end"},
    {"t.Scalars", "\255", "truncated tag"},
    {"t.Scalars", "\0\0", "field number zero"},
    {"t.Outer", "\10\3\8\150", "truncated varint inside a sub-message"},
    {"t.Outer", "\10\255\255\255\255\15", "huge length"},
    {"t.Scalars", "\114\2\255\254", "invalid UTF-8 in a proto3 string"},
  }
  for _, case in ipairs(cases) do
    local value, err = pb.decode(case[1], case[2])
    expect_failure("decoding '" .. case[1] .. "': malformed bytes", value, err)
  end
  -- Unknown fields are skipped, not errors.
  expect_eq(pb.decode("t.Inner", "\8\1\248\1\5").id, 1)
end

function T.unknown_types_and_bad_arguments()
  load_schemas()
  expect_failure("unknown message type 't.Missing'", pb.encode("t.Missing", {}))
  expect_failure("unknown message type 'Inner'", pb.decode("Inner", ""))
  expect_failure("unknown message type 't.Color'", pb.decode("t.Color", ""))
  expect_eq(pb.decode(".t.Inner", "\8\1"), {id = 1, name = ""})
  expect_error("bad argument #1", pb.encode, nil, {})
  expect_error("bad argument #2", pb.decode, "t.Inner", nil)
  expect_error("bad argument #1", pb.load, {})
end

-- A table that holds itself would recurse without end through a recursive message type.
function T.self_referencing_tables_fail_cleanly()
  load_schemas()
  local t = {}
  t.next = t
  expect_failure("nested more than 100 messages deep", pb.encode("t.Outer", t))
  local deep = {}
  local cursor = deep
  for _ = 1, 90 do
    cursor.next = {}
    cursor = cursor.next
  end
  cursor.maybe = 1
  local decoded = round_trip("t.Outer", deep)
  for _ = 1, 90 do
    decoded = decoded and decoded.next
  end
  expect_eq(decoded and decoded.maybe, 1)
  -- Bytes nested deeper than protobuf's limit are refused when decoding.
  local function varint(n)
    local out = ""
    while n >= 128 do
      out = out .. string.char(n % 128 + 128)
      n = math.floor(n / 128)
    end
    return out .. string.char(n)
  end
  local bytes = ""
  for _ = 1, 150 do
    bytes = "\106" .. varint(#bytes) .. bytes
  end
  expect_failure("malformed bytes", pb.decode("t.Outer", bytes))
end

function T.bad_proto_text_reports_file_line_column()
  local cases = {
    {'syntax = "proto3";\nmessage A {\n  int32 x = 1\n}\n', "bad.proto:4:1: Expected \";\"."},
    {'syntax = "proto3";\nmessage A { Missing m = 1; }\n', "bad.proto:2:13: \"Missing\" is not defined."},
    {'syntax = "proto3";\nmessage A { int32 x = 1; int32 y = 1; }\n', "bad.proto:2:36:"},
    {'syntax = "proto9";', "bad.proto:1:10:"},
    {'syntax = "proto3";\nimport "nowhere.proto";\n', "nowhere.proto"},
  }
  for _, case in ipairs(cases) do
    local ok, err = pb.load(case[1], "bad.proto")
    expect_failure(case[2], ok, err)
  end
  -- A failed load leaves nothing behind: the name can be used again.
  expect_eq(pb.load('syntax = "proto3";\nmessage A { int32 x = 1; }\n', "bad.proto"), true)
  expect_eq(pb.decode("A", "\8\2"), {x = 2})
end

function T.imports_between_loaded_texts()
  require_ok(pb.load('syntax = "proto3"; package base; message Id { int64 v = 1; }', "base.proto"))
  local ok, err = pb.load([[
    syntax = "proto3";
    import "base.proto";
    import "late.proto";
    message User { base.Id id = 1; late.Tag tag = 2; }
  ]], "user.proto")
  expect_failure("late.proto", ok, err)
  -- Once the missing import exists the same file loads.
  require_ok(pb.load('syntax = "proto3"; package late; message Tag { string t = 1; }', "late.proto"))
  expect_eq(pb.load([[
    syntax = "proto3";
    import "base.proto";
    import "late.proto";
    message User { base.Id id = 1; late.Tag tag = 2; }
  ]], "user.proto"), true)
  expect_eq(round_trip("User", {id = {v = "-9223372036854775808"}, tag = {t = "x"}}),
            {id = {v = "-9223372036854775808"}, tag = {t = "x"}})
end

function T.loading_again_and_conflicts()
  local text = 'syntax = "proto3"; message Same { int32 x = 1; }'
  expect_eq(pb.load(text, "same.proto"), true)
  expect_eq(pb.load(text, "same.proto"), true)
  expect_failure("same.proto: already loaded with other content",
                 pb.load('syntax = "proto3"; message Same { int32 y = 1; }', "same.proto"))
  -- The same type name from another file clashes.
  expect_failure("\"Same\" is already defined", pb.load('syntax = "proto3"; message Same { int32 z = 1; }'))
  -- Anonymous loads get names of their own.
  expect_eq(pb.load('syntax = "proto3"; message Anon1 { int32 x = 1; }'), true)
  expect_eq(pb.load('syntax = "proto3"; message Anon2 { Anon1 a = 1; }'), nil)
  expect_eq(pb.decode("Same", "\8\7").x, 7)
end

local function write_file(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

function T.loadfile_resolves_imports_beside_the_file()
  local dir = TEST_TEMP_DIR .. "/protos"
  assert(os.execute("mkdir -p '" .. dir .. "/common'") == 0)
  write_file(dir .. "/common/money.proto", 'syntax = "proto3"; package shop; message Money { int64 cents = 1; }')
  write_file(dir .. "/item.proto", [[
syntax = "proto3";
package shop;
import "common/money.proto";
message Item { string name = 1; Money price = 2; }
]])
  expect_eq(pb.loadfile(dir .. "/item.proto"), true)
  expect_eq(round_trip("shop.Item", {name = "sword", price = {cents = 1250}}), {name = "sword", price = {cents = 1250}})
  expect_failure("cannot read the file", pb.loadfile(dir .. "/absent.proto"))

  write_file(dir .. "/escape.proto", 'syntax = "proto3"; import "../outside.proto";')
  write_file(TEST_TEMP_DIR .. "/outside.proto", 'syntax = "proto3"; message Outside {}')
  expect_failure("../outside.proto", pb.loadfile(dir .. "/escape.proto"))
  expect_failure("unknown message type", pb.encode("Outside", {}))

  write_file(dir .. "/broken.proto", 'syntax = "proto3";\nmessage B {\n  int32 = 1;\n}\n')
  expect_failure("broken.proto:3:9:", pb.loadfile(dir .. "/broken.proto"))
end

function T.deep_nesting_is_refused_before_the_parser_sees_it()
  local deep = 'syntax = "proto3";\n' .. string.rep("message M {", 100000) .. string.rep("}", 100000)
  expect_failure("deep.proto: nested deeper than 100 levels", pb.load(deep, "deep.proto"))
  -- Braces inside comments and strings count for nothing; the nesting of real blocks does.
  local fine = 'syntax = "proto2";\n// ' .. string.rep("{", 500) .. '\n/* ' .. string.rep("<", 500) .. ' */\n' ..
      'message Q { optional string s = 1 [default = "' .. string.rep("{", 500) .. '"]; }'
  require_ok(pb.load(fine, "fine.proto"))
  local nested = 'syntax = "proto3";\n' .. string.rep("message N { int32 x = 1; ", 20) .. string.rep("}", 20)
  require_ok(pb.load(nested, "nested.proto"))
  local dir = TEST_TEMP_DIR .. "/deep"
  assert(os.execute("mkdir -p '" .. dir .. "'") == 0)
  write_file(dir .. "/deep_import.proto", deep)
  write_file(dir .. "/top.proto", 'syntax = "proto3"; import "deep_import.proto";')
  expect_failure("nested deeper than 100 levels", pb.loadfile(dir .. "/top.proto"))
end

function T.clear_forgets_everything()
  load_schemas()
  expect(pb.encode("t.Inner", {id = 1}), "loaded")
  pb.clear()
  expect_failure("unknown message type 't.Inner'", pb.encode("t.Inner", {id = 1}))
  load_schemas()
  expect_eq(pb.decode("t.Inner", "\8\1").id, 1)
end

return T
