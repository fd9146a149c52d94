// The shell's classes as scripts see them: conversions, the byte buffer's encoding, the event
// dispatcher with Lua handlers, and AppConst's read-only and writable members.
#include <any>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/Node.h"

#include "shell/AppConst.h"
#include "shell/EventDispatcher.h"
#include "shell/GameEvent.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace api_test {
namespace {

using TvFramework::EventDispatcher;

// The dispatcher's handlers and AppConst's values are static. They are cleared before a test so
// that it starts from defaults, and again before the interpreter goes, because handlers registered
// by scripts refer to Lua functions in it.
class ShellApiTest : public ScriptApiFixture {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        EventDispatcher::ClearForTests();
        AppConst::Reset();
    }
    void TearDown() override {
        EventDispatcher::ClearForTests();
        AppConst::Reset();
        ScriptApiFixture::TearDown();
    }
};

TEST_F(ShellApiTest, RandomTakesTheIntegerFormForIntegralArgumentsAndTheRealFormOtherwise) {
    // The flags ints and reals start true and one bad draw clears them, while sawFraction starts
    // nil and one good draw sets it. Random(0, 2) may give only 0 or 1, but the 1.5 in the second
    // call selects the real form, where 200 draws are ample to meet a fraction.
    Run(R"(
        ints, reals = true, true
        for i = 1, 200 do
            local n = Util.Random(0, 2)
            if n ~= 0 and n ~= 1 then ints = false end        -- max excluded, whole numbers
            local r = Util.Random(0, 1.5)
            if r < 0 or r > 1.5 then reals = false end
            if r ~= math.floor(r) then sawFraction = true end
        end)");
    EXPECT_TRUE(Bool("ints"));
    EXPECT_TRUE(Bool("reals"));
    EXPECT_TRUE(Bool("sawFraction == true"));
}

TEST_F(ShellApiTest, ConversionsAcceptScriptValuesAndRaiseForTables) {
    EXPECT_EQ(Number("Util.Int('42')"), 42);
    EXPECT_EQ(Number("Util.Int(2.5)"), 2);
    // The value is cut to two decimals, and the tolerance is wide enough for single precision:
    // 3.14f widened to double is about 3.1400001, some 1e-7 away from 3.14. It passes here, yet it
    // is unequal to the literal 3.14 in a script.
    EXPECT_NEAR(Number("Util.Float(3.14159)"), 3.14, 1e-6);
    // A single-precision value, as docs/first-game.md warns: not the double 3.14.
    EXPECT_EQ(Number("Util.Float(3.14159)"), static_cast<double>(3.14f));
    EXPECT_TRUE(Bool("Util.Float(3.14159) ~= 3.14"));
    // nil converts to 0, whereas a table or a text that is no number raises.
    EXPECT_EQ(Number("Util.Long(nil)"), 0);
    EXPECT_NE(Error("Util.Int({})").find("cannot convert a table"), std::string::npos);
    EXPECT_NE(Error("Util.Int('x1')"), "");
}

TEST_F(ShellApiTest, ByteBufferRoundTripsEveryKindFromLua) {
    // The reads must follow the order of the writes, since the buffer stores no type marks. The
    // values sit where a wrong width or sign would show: 200 and 65535 are negative as signed
    // types, and 1234567890123 does not fit in 32 bits. 1.5 and -0.25 are exact in binary, so they
    // can be compared with ==. The leading zero byte in WriteBytes shows that a length is used and
    // not a terminator.
    Run(R"(
        local w = ByteBuffer.New()
        w:WriteByte(200); w:WriteShort(65535); w:WriteInt(-7); w:WriteLong(1234567890123)
        w:WriteFloat(1.5); w:WriteDouble(-0.25); w:WriteString("héllo"); w:WriteBytes("\0\1\2")
        bytes = w:ToBytes()
        local r = ByteBuffer.New(bytes)
        got = { r:ReadByte(), r:ReadShort(), r:ReadInt(), r:ReadLong(), r:ReadFloat(), r:ReadDouble(),
                r:ReadString(), r:ReadBytes() }
        local one = ByteBuffer.New(); one:WriteInt(1); one:WriteFloat(1.0); one:WriteString("abc")
        encoded = one:ToBytes()
    )");
    EXPECT_TRUE(Bool("got[1] == 200 and got[2] == 65535 and got[3] == -7 and got[4] == 1234567890123"));
    EXPECT_TRUE(Bool("got[5] == 1.5 and got[6] == -0.25 and got[7] == 'héllo' and got[8] == '\\0\\1\\2'"));
    // Integers little-endian, floats big-endian, strings with a 16-bit length.
    EXPECT_TRUE(Bool(R"(encoded == "\1\0\0\0" .. "\63\128\0\0" .. "\3\0abc")"));
}

TEST_F(ShellApiTest, ByteBufferMisuseRaisesToTheScript) {
    struct Case {
        const char* code;
        const char* error;
    };
    // In order: one byte where an integer needs four, writing to a buffer opened on data, reading
    // from one opened for writing, writing after Close, and a value one above the largest byte.
    // The first four messages name the method that was misused.
    const Case cases[] = {
        {"ByteBuffer.New('\\1'):ReadInt()", "ReadInt"},
        {"ByteBuffer.New('\\1\\2'):WriteByte(1)", "WriteByte"},
        {"ByteBuffer.New():ReadByte()", "ReadByte"},
        {"local b = ByteBuffer.New(); b:Close(); b:WriteInt(1)", "WriteInt"},
        {"ByteBuffer.New():WriteByte(256)", "integer range"},
    };
    for (const Case& c : cases) {
        std::string error = Error(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " -> " << error;
    }
    // Shorts are read as unsigned: 255 + 255 * 256 = 65535, not -1.
    EXPECT_EQ(Number("ByteBuffer.New('\\255\\255'):ReadShort()"), 65535);
}

TEST_F(ShellApiTest, EventDispatcherCallsLuaHandlersWithScriptAndShellData) {
    // The third dispatch carries no data, so its handler stores nil at seen[3], which leaves the
    // length at 2. The payload is compared with == to show that the handler gets the same table
    // and not a copy.
    Run(R"(
        seen = {}
        EventDispatcher.RegisterCommonEvent(100, function(data) seen[#seen + 1] = data end)
        EventDispatcher.RegisterCommonEvent(GameEvent.LOADING_START, function(data) started = data end)
        payload = { 1 }
        EventDispatcher.DispatchEvent(100, "first")
        EventDispatcher.DispatchEvent(100, payload)
        EventDispatcher.DispatchEvent(100)
    )");
    // This dispatch starts in C++, so its std::string has to be converted to a Lua string on the
    // way to the handler, with its non-ASCII bytes unchanged.
    EventDispatcher::DispatchEvent(TvFramework::GameEvent::LOADING_START, std::string("正在准备游戏"));
    EXPECT_TRUE(Bool("seen[1] == 'first' and seen[2] == payload and #seen == 2"));
    EXPECT_EQ(String("started"), "正在准备游戏");
}

TEST_F(ShellApiTest, AFailingLuaHandlerEndsOnlyThatDispatch) {
    // Handlers run in the order of registration, so the failing one keeps the counter from running
    // and afterFirst is 0. DispatchEvent itself does not raise, or the chunk would stop there.
    Run(R"(
        calls = 0
        EventDispatcher.RegisterCommonEvent(7, function() error("boom") end)
        EventDispatcher.RegisterCommonEvent(7, function() calls = calls + 1 end)
        EventDispatcher.DispatchEvent(7, nil)
        afterFirst = calls
        EventDispatcher.RemoveCommonEvent()
        EventDispatcher.DispatchEvent(7, nil)
    )");
    EXPECT_EQ(Number("afterFirst"), 0);
    // One call of RemoveCommonEvent takes a single registration per id, here the failing handler
    // that came first. The counter stays registered and runs in the second dispatch, which gives
    // 1. Had both been removed, or neither, it would be 0.
    EXPECT_EQ(Number("calls"), 1);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "boom"));
}

// It removes every handler registered without an owner; an id passed in the belief that it
// removes only that event's handlers is refused instead of silently removing them all.
TEST_F(ShellApiTest, RemoveCommonEventRefusesAnArgument) {
    // pcall passes the 8 on as the argument. The refusal must come before anything is removed,
    // which the dispatch afterwards proves by still reaching the handler.
    Run(R"(
        calls = 0
        EventDispatcher.RegisterCommonEvent(8, function() calls = calls + 1 end)
        ok, err = pcall(EventDispatcher.RemoveCommonEvent, 8)
        EventDispatcher.DispatchEvent(8, nil)
    )");
    EXPECT_FALSE(Bool("ok"));
    EXPECT_NE(String("tostring(err)").find("RemoveCommonEvent takes no argument"), std::string::npos)
        << String("tostring(err)");
    EXPECT_EQ(Number("calls"), 1);
}

TEST_F(ShellApiTest, RemoveEventFindsTheRegistrationsOfAScriptOwner) {
    // Owners are matched by table identity, so the new {} matches nobody although it looks like
    // the other empty tables. One RemoveEvent call covers several ids: owner has one registration
    // under 3 and one under 4, and both go, while other's handler under 3 stays.
    Run(R"(
        owner, other, calls = {}, {}, {}
        local function count(name) return function() calls[name] = (calls[name] or 0) + 1 end end
        EventDispatcher.RegisterEvent(3, owner, count("owner3"))
        EventDispatcher.RegisterEvent(4, owner, count("owner4"))
        EventDispatcher.RegisterEvent(3, other, count("other3"))
        EventDispatcher.RemoveEvent(owner)
        EventDispatcher.RemoveEvent({})   -- never registered: nothing happens
        EventDispatcher.DispatchEvent(3, nil)
        EventDispatcher.DispatchEvent(4, nil)
    )");
    EXPECT_TRUE(Bool("calls.owner3 == nil and calls.owner4 == nil and calls.other3 == 1"));
    // A nil owner or handler is refused at registration, with the missing argument named, instead
    // of failing later in a dispatch.
    EXPECT_NE(Error("EventDispatcher.RegisterEvent(3, nil, function() end)").find("listener"),
              std::string::npos);
    EXPECT_NE(Error("EventDispatcher.RegisterCommonEvent(3, nil)").find("handler"), std::string::npos);
}

TEST_F(ShellApiTest, ToolsGiveSeveralResultsAndTakeALuaIncluder) {
    engine::Node* node = engine::Node::Create("probe");
    SetGlobal("probe", node);
    Run(R"(
        Tools.SetLocalPosition(probe, 1, 2, 3)
        count = select('#', Tools.GetLocalPosition(probe))
        x, y, z = Tools.GetLocalPosition(probe)
        colour = select('#', Tools.GetMaterialColor(probe.transform, 0))
    )");
    EXPECT_EQ(Number("count"), 3);
    EXPECT_TRUE(Bool("x == 1 and y == 2 and z == 3"));
    EXPECT_EQ(Number("colour"), 4);  // four zeros and a warning without a renderer
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "can't find render in transform."));

    const std::string dir = ::testing::TempDir() + "tools_lua_includer";
    // Files left by an earlier run that stopped halfway would change the counts below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* name : {"a.lua", "b.txt", "c.lua"}) {
        std::ofstream(dir + "/" + name) << "x";
    }
    // The includer gets the path of each file and keeps those it returns true for, so b.txt drops
    // out. The checks below also rely on the result being in name order.
    Run("listed = Tools.FindAllFile('" + dir + "', function(path) return path:sub(-4) == '.lua' end, false)");
    EXPECT_EQ(Number("#listed"), 2);
    EXPECT_TRUE(Bool("listed[1]:sub(-5) == 'a.lua' and listed[2]:sub(-5) == 'c.lua'"));
    // Without an includer all three files are listed. A missing directory gives nil and not an
    // empty table, so scripts can tell the two apart.
    EXPECT_EQ(Number("#Tools.FindAllFile('" + dir + "', nil, true)"), 3);
    EXPECT_TRUE(Bool("Tools.FindAllFile('" + dir + "/none', nil, true) == nil"));
    std::filesystem::remove_all(dir);
}

TEST_F(ShellApiTest, AppConstPathsAreReadOnlyExceptTheTwoPatchPaths) {
    Run(R"(
        AppConst.ReleasePathRoot = "/data/Game/12/"
        AppConst.PatchRecordFile = "/data/Game/record.r"
    )");
    EXPECT_EQ(AppConst::ReleasePathRoot(), "/data/Game/12/");
    EXPECT_EQ(AppConst::PatchRecordFile(), "/data/Game/record.r");
    EXPECT_EQ(String("AppConst.ReleasePathRoot"), "/data/Game/12/");
    EXPECT_EQ(String("AppConst.LuaBundleName"), "lua.vexab");
    EXPECT_EQ(String("AppConst.GameRoot"), AppConst::GameRoot());
    EXPECT_EQ(String("AppConst.GetABName('UI/Main')"), "ui/main");
    // The mode is switched from C++ and must be set back, as it changes what GetABName returns:
    // 'UI/Main' gives 'ui/main' without it and a 32-digit hash with it.
    AppConst::MD5_MODE = true;  // the key goes in front of the lower-cased name
    EXPECT_EQ(String("AppConst.GetABName('UI/Main')"), String("Util.md5('pirk83ui/main')"));
    EXPECT_EQ(String("AppConst.GetABName('UI/Main')").size(), 32u);
    AppConst::MD5_MODE = false;
    // The message must be about the member being read-only, whatever type the member has, although
    // each one is assigned a string here.
    for (const char* member : {"GameRoot", "LuaByteMode", "MD5_KEY", "LuaBundleName", "PatchTempPath"}) {
        std::string error = Error(std::string("AppConst.") + member + " = 'x'");
        EXPECT_NE(error.find("read-only"), std::string::npos) << member << ": " << error;
    }
    // The constants can be read through an instance as well as through the class, and assigning to
    // one raises.
    EXPECT_EQ(Number("GameEvent.New().LOADING_END"), 5);
    EXPECT_NE(Error("GameEvent.REBOOT_GAME = 3").find("read-only"), std::string::npos);
}

}  // namespace
}  // namespace api_test
