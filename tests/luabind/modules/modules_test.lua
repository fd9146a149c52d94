-- The native modules opened by OpenLibs, used as scripts use them.
local T = {}

function T.lpeg_matches_and_captures()
  local lpeg = require "lpeg"
  local digits = lpeg.C(lpeg.R("09") ^ 1)
  local list = lpeg.Ct(digits * ("," * digits) ^ 0) * -1
  expect_eq(list:match("12,3,456"), {"12", "3", "456"})
  expect_eq(list:match("12,,3"), nil)
  expect_eq(lpeg.match(lpeg.P("ab") ^ 1, "ababx"), 5)
end

function T.bit_operations()
  local bit = require "bit"
  local cases = {
    {bit.band(0xff00, 0x0ff0), 0x0f00},
    {bit.bor(1, 2, 4), 7},
    {bit.bxor(0xf0f0, 0xffff), 0x0f0f},
    {bit.lshift(1, 31), -2147483648},
    {bit.rshift(-1, 28), 15},
    {bit.arshift(-16, 2), -4},
    {bit.tobit(0xffffffff + 2), 1},
    {bit.tohex(255), "000000ff"},
    {bit.tohex(-1, -4), "FFFF"},
  }
  for i, case in ipairs(cases) do
    expect_eq(case[1], case[2], "case " .. i)
  end
end

function T.socket_core_clock_and_tcp_objects()
  local socket = require "socket.core"
  expect(type(socket._VERSION) == "string" and socket._VERSION:find("LuaSocket", 1, true), "version")
  local t1 = socket.gettime()
  expect(type(t1) == "number" and t1 > 1e9, "gettime is wall-clock seconds")
  local tcp = require_ok(socket.tcp())
  expect(tostring(tcp):find("tcp{master}", 1, true), tostring(tcp))
  tcp:close()

  -- A listening socket on loopback with an ephemeral port; nothing leaves the machine.
  local server = require_ok(socket.tcp())
  require_ok(server:bind("127.0.0.1", 0))
  require_ok(server:listen(1))
  local host, port = server:getsockname()
  expect_eq(host, "127.0.0.1")
  expect(tonumber(port) > 0, "ephemeral port")
  server:settimeout(0)
  local client, err = server:accept()
  expect_eq(client, nil)
  expect_eq(err, "timeout")
  server:close()
end

function T.cjson_round_trip()
  local cjson = require "cjson"
  local text = cjson.encode({name = "x", list = {1, 2, 3}, nested = {ok = true}})
  expect_eq(cjson.decode(text), {name = "x", list = {1, 2, 3}, nested = {ok = true}})
  expect_eq(cjson.decode('"\\u6b63"'), "正")
  expect_eq(cjson.decode("[1,null]")[2], cjson.null)
  expect_error("Expected", cjson.decode, "{bad json")
end

function T.cjson_refuses_deep_nesting()
  local cjson = require "cjson"
  expect_error("too many nested", cjson.decode, string.rep("[", 100000))
  local safe = require "cjson.safe"
  local value, err = safe.decode(string.rep('{"a":', 100000))
  expect_eq(value, nil)
  assert(err:find("too many nested"), err)
end

function T.cjson_safe_returns_errors()
  local safe = require "cjson.safe"
  local value, message = safe.decode("{bad json")
  expect_eq(value, nil)
  expect(type(message) == "string" and #message > 0, "an error message")
  expect_eq(safe.decode('{"a":1}'), {a = 1})
  local encoded, encodeError = safe.encode(function() end)
  expect_eq(encoded, nil)
  expect(type(encodeError) == "string", "encode error text")
end

return T
