// References into the interpreter: protected calls, calls by path, calls after Close, delegates
// and the shell's event dispatcher with Lua handlers.
#include <gtest/gtest.h>

#include <functional>

#include "shell/EventDispatcher.h"
#include "shell/GameEvent.h"
#include "tests/luabind/BindingFixture.h"

namespace binding_test {
namespace {

// Keeps a delegate beyond the Lua call that passed it in. Being static it also outlives the
// fixture, so TearDown has to empty it.
struct Callbacks {
    static inline std::function<void(const std::string&)> stored;
};

// What the shell's own registration does: Lua handlers become handlers that throw on a Lua
// error, so the dispatcher ends the dispatch and logs it.
void RegisterEventDispatcher(luabind::Registry& registry) {
    using TvFramework::EventDispatcher;
    luabind::Class<EventDispatcher>(registry, "EventDispatcher")
        .Constructor<>()
        .StaticMethod("RegisterCommonEvent",
                      [](int id, luabind::LuaFunction handler) {
                          // Throw makes a failing handler raise a C++ exception that the
                          // dispatcher can notice. With a policy that only logs, the dispatch
                          // would run on to the next handler.
                          EventDispatcher::RegisterCommonEvent(
                              id, luabind::MakeDelegate<void(const TvFramework::EventData&)>(
                                      std::move(handler), luabind::OnError::Throw));
                      })
        .StaticMethod("RemoveCommonEvent", &EventDispatcher::RemoveCommonEvent)
        .StaticMethod("DispatchEvent",
                      [](int id, std::any data) { EventDispatcher::DispatchEvent(id, data); });
    using TvFramework::GameEvent;
    luabind::Class<GameEvent>(registry, "GameEvent")
        .Constructor<>()
        .Constant("REBOOT_GAME", GameEvent::REBOOT_GAME)
        .Constant("LOADING_END", GameEvent::LOADING_END);
}

class Refs : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        // Apply answers -1 for an empty function, so a nil argument can be told apart from a
        // callback that returned 0.
        luabind::Class<Callbacks>(*registry, "Callbacks")
            .StaticMethod("Apply", [](std::function<int(int)> f, int x) { return f ? f(x) : -1; })
            .StaticMethod(
                "Store", [](std::function<void(const std::string&)> f) { Callbacks::stored = std::move(f); });
        RegisterEventDispatcher(*registry);
        // The dispatcher's handlers are shared by the whole process, so any left by an earlier
        // test are dropped before this one starts.
        TvFramework::EventDispatcher::ClearForTests();
    }
    // The stored delegate and the dispatcher's handlers refer to Lua functions, so they are
    // released before the base fixture tears down.
    void TearDown() override {
        Callbacks::stored = nullptr;
        TvFramework::EventDispatcher::ClearForTests();
        BindingFixture::TearDown();
    }
};

TEST_F(Refs, ErrorsAreLoggedWithTracebackAndNeverUnwind) {
    Run(R"(
        function inner() error("boom") end
        function outer() inner() end
    )");
    luabind::LuaFunction outer = interpreter->GetFunction("outer");
    ASSERT_TRUE(outer);
    log->Clear();
    // By default a failed call returns false and logs; no exception reaches the caller.
    EXPECT_FALSE(outer.Invoke());
    auto errors = log->Messages(engine::LogLevel::Error);
    // One failure gives one log entry, which holds message and traceback together. Finding "inner"
    // in it shows that the traceback was taken before the stack was unwound.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos);
    EXPECT_NE(errors[0].find("inner"), std::string::npos);
    // A failed call must leave nothing behind on the Lua stack, or repeated failures would make it
    // grow.
    EXPECT_EQ(lua_gettop(L()), 0);

    // The same error becomes a C++ exception only when the caller asks for it.
    EXPECT_THROW(outer.InvokeWith(luabind::OnError::Throw), luabind::LuaError);
}

TEST_F(Refs, CallFunctionByDottedPath) {
    Run(R"(
        received = {}
        GameMain = { main = function() received[#received + 1] = "main" end }
        function sendMsg(name, text) received[#received + 1] = name .. ":" .. tostring(text) end
        function Sum(a, b) return a + b, "done" end
    )");
    EXPECT_TRUE(interpreter->CallFunction("GameMain.main"));
    EXPECT_TRUE(interpreter->CallFunction("_G.sendMsg", "CUTSCENE_TALK", "hello"));
    // The second parameter is left out and arrives as nil, which tostring turns into "SOLO:nil".
    EXPECT_TRUE(interpreter->CallFunction("_G.sendMsg", std::string("SOLO")));
    EXPECT_EQ(String("table.concat(received, ',')"), "main,CUTSCENE_TALK:hello,SOLO:nil");

    luabind::CallResult result = interpreter->CallFunctionResults("Sum", 2, 3);
    ASSERT_TRUE(result.ok);
    // Every value the function returns is kept, in order: 2 + 3 = 5 and then "done".
    ASSERT_EQ(result.values.size(), 2u);
    EXPECT_EQ(*result.values[0].AsNumber(), 5);
    EXPECT_EQ(*result.values[1].AsString(), "done");
    // The same call with its arguments in a list built at run time: 1 + 2 = 3.
    result = interpreter->CallFunctionValues("Sum", {luabind::LuaValue{1.0}, luabind::LuaValue{2.0}});
    EXPECT_EQ(*result.values[0].AsNumber(), 3);

    log->Clear();
    EXPECT_FALSE(interpreter->CallFunction("GameMain.StartGame"));
    // The very first part of the path is missing. In Lua, indexing further into nil would raise;
    // here the lookup ends with the same warning as for a missing last part.
    EXPECT_FALSE(interpreter->CallFunction("Missing.deep.path"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "function 'GameMain.StartGame' does not exist"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "function 'Missing.deep.path' does not exist"));

    EXPECT_TRUE(interpreter->GetLuaTable("GameMain"));
    // The path exists but leads to a function, and a value of the wrong type counts as missing.
    EXPECT_FALSE(interpreter->GetLuaTable("GameMain.main"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "table 'GameMain.main' does not exist"));
    // Lookups and calls, whether they succeeded or failed, leave the stack balanced.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(Refs, PathLookupSurvivesAStrictGlobalTable) {
    // Strict global tables like this one raise on any unknown name. A lookup that let that error
    // through would turn a missing function into a script error.
    Run(R"(
        function sendMsg() hit = true end
        setmetatable(_G, { __index = function(_, k) error("undefined global " .. k) end })
    )");
    EXPECT_TRUE(interpreter->CallFunction("_G.sendMsg"));
    log->Clear();
    // The missing name still gives the ordinary "does not exist" warning and a false result.
    EXPECT_FALSE(interpreter->CallFunction("nothing"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "function 'nothing' does not exist"));
}

TEST_F(Refs, CallsAfterCloseDoNothingAndAreLoggedOnce) {
    Run("count = 0; function bump() count = count + 1 end; data = { x = 1 }");
    luabind::LuaFunction bump = interpreter->GetFunction("bump");
    luabind::LuaTable data = interpreter->GetLuaTable("data");
    ASSERT_TRUE(bump.Invoke());
    interpreter->Close();
    // Cleared after Close, so the count below covers only the uses that follow.
    log->Clear();
    EXPECT_FALSE(bump.IsAlive());
    EXPECT_FALSE(bump.Invoke());
    EXPECT_FALSE(bump.Call().ok);
    EXPECT_TRUE(data.Get("x").IsNil());
    EXPECT_FALSE(interpreter->CallFunction("bump"));
    // Invoke, Call, Get and CallFunction all touched the closed interpreter, yet the message is
    // logged once.
    EXPECT_EQ(log->Count("closed interpreter"), 1u);
    // Releasing references of a closed interpreter touches nothing.
    bump.Reset();
    data.Reset();
}

TEST_F(Refs, LuaFunctionsBecomeDelegates) {
    EXPECT_EQ(Number("Callbacks.Apply(function(x) return x * 3 end, 7)"), 21);
    // nil becomes an empty std::function, so Apply takes its -1 branch.
    EXPECT_EQ(Number("Callbacks.Apply(nil, 7)"), -1);
    Run("heard = {}; Callbacks.Store(function(text) heard[#heard + 1] = text end)");
    // The Lua call that passed the function has returned, so the delegate itself must keep the
    // function alive for the calls below.
    ASSERT_TRUE(Callbacks::stored);
    Callbacks::stored("one");
    Callbacks::stored("two");
    EXPECT_EQ(String("table.concat(heard, ',')"), "one,two");

    Run("Callbacks.Store(function(text) error('bad ' .. text) end)");
    log->Clear();
    // The error is logged and does not come out of the call: C++ code that invokes a delegate need
    // not expect exceptions.
    Callbacks::stored("input");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "bad input"));
    // A delegate that returns the wrong type gives the default value.
    EXPECT_EQ(Number("Callbacks.Apply(function() return 'text' end, 1)"), 0);
    interpreter->Close();
    // The delegate outlives the interpreter it refers to, and invoking it then must be harmless.
    Callbacks::stored("after close");  // does nothing
}

TEST_F(Refs, EventDispatcherWithLuaHandlersAndTableData) {
    Run(R"(
        got = {}
        payload = { name = "level", items = { 1, 2 } }
        EventDispatcher.RegisterCommonEvent(GameEvent.LOADING_END, function(data)
            got[#got + 1] = data
        end)
        EventDispatcher.DispatchEvent(GameEvent.LOADING_END, payload)
        EventDispatcher.DispatchEvent(GameEvent.LOADING_END, "text")
        EventDispatcher.DispatchEvent(GameEvent.LOADING_END, 12)
        EventDispatcher.DispatchEvent(GameEvent.LOADING_END)
    )");
    // The table passes through std::any as a reference, so the handler gets the same table and not
    // a copy.
    EXPECT_TRUE(Bool("rawequal(got[1], payload)"));
    EXPECT_EQ(String("got[2]"), "text");
    EXPECT_EQ(Number("got[3]"), 12);
    // Four events were dispatched, but storing nil at got[#got + 1] adds no entry, so the length
    // stays 3.
    EXPECT_EQ(Number("#got"), 3) << "nil data arrives as nil";

    // Shell code dispatching a string reaches the Lua handler as a string.
    TvFramework::EventDispatcher::DispatchEvent(TvFramework::GameEvent::LOADING_END, std::string("from C++"));
    EXPECT_EQ(String("got[#got]"), "from C++");
}

TEST_F(Refs, FailingLuaHandlerEndsTheDispatch) {
    // Two handlers share the id 9, and the failing one is registered first.
    Run(R"(
        calls = 0
        EventDispatcher.RegisterCommonEvent(9, function() error("handler broke") end)
        EventDispatcher.RegisterCommonEvent(9, function() calls = calls + 1 end)
    )");
    log->Clear();
    TvFramework::EventDispatcher::DispatchEvent(9);
    // The first handler's error ended the dispatch, so the second was not reached.
    EXPECT_EQ(Number("calls"), 0);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "handler broke"));
    Run("EventDispatcher.RemoveCommonEvent()");
    TvFramework::EventDispatcher::DispatchEvent(9);
    // The failing handler is gone and the counting one remains, so this dispatch reaches it and
    // calls goes from 0 to 1.
    EXPECT_EQ(Number("calls"), 1);
}

TEST_F(Refs, TableReferencesReadAndWrite) {
    Run("obj = { hp = 10, Update = function(self) self.hp = self.hp - 1 end }");
    luabind::LuaTable obj = interpreter->GetLuaTable("obj");
    EXPECT_EQ(*obj.Get("hp").AsNumber(), 10);
    luabind::LuaFunction update = obj.GetFunction("Update");
    // The table is passed explicitly as self, so hp goes from 10 to 9, which shows in "hero9"
    // below.
    EXPECT_TRUE(update.Invoke(obj));
    // A field that exists but holds no function gives an empty reference, not an error.
    EXPECT_FALSE(obj.GetFunction("hp"));
    obj.Set("name", "hero");
    EXPECT_EQ(String("obj.name .. obj.hp"), "hero9");
    // Equality looks at the table referred to: these are two separate references to the same one.
    EXPECT_TRUE(obj == interpreter->GetLuaTable("obj"));

    // Metamethods that raise are contained: logged, never unwinding into C++.
    Run("guarded = setmetatable({}, { __newindex = function() error('frozen') end, __index = function() "
        "error('hidden') end })");
    luabind::LuaTable guarded = interpreter->GetLuaTable("guarded");
    log->Clear();
    // A write that fails is reported by the return value, while a read that fails gives nil; both
    // log the metamethod's error.
    EXPECT_FALSE(guarded.Set("x", 1));
    EXPECT_TRUE(guarded.Get("x").IsNil());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "frozen"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "hidden"));
}

TEST_F(Refs, ReferencesOfAnotherInterpreterPushAsNil) {
    Run("mine = {}");
    luabind::LuaTable mine = interpreter->GetLuaTable("mine");
    luabind::Interpreter other;
    // A reference means something only in the interpreter that made it, so in another one it
    // becomes nil instead of some unrelated value.
    luabind::Push(other.state(), mine);
    EXPECT_TRUE(lua_isnil(other.state(), -1));
    lua_pop(other.state(), 1);
}

}  // namespace
}  // namespace binding_test
