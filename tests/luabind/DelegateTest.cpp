// engine::Delegate fields as scripts use them: + and -, calls in order, failing members.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Delegate.h"
#include "tests/luabind/BindingFixture.h"

namespace binding_test {
namespace {

// The delegate is static, so its members outlast a single test unless they are cleared.
struct Listener {
    static inline engine::Delegate<void(const std::string&)> onEvent;
};

class Delegates : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        luabind::BindDelegate<void(const std::string&)>(*registry, "TextDelegate");
        // Fire lets a script trigger the delegate, so calls pass from Lua through C++ and back
        // into Lua. Tests that call onEvent directly start from C++ instead.
        luabind::Class<Listener>(*registry, "Listener")
            .StaticProperty("onEvent", &Listener::onEvent)
            .StaticMethod("Fire", [](const std::string& text) { Listener::onEvent(text); });
        Run("calls = {} function log_call(tag) return function(text) calls[#calls + 1] = tag .. text end end"
            " f, g = log_call('f'), log_call('g')");
    }
    // Emptied before the base class destroys the interpreter, so that no script function stays in
    // the static field for the next test.
    void TearDown() override {
        Listener::onEvent = {};
        BindingFixture::TearDown();
    }
    std::string Calls() { return String("table.concat(calls, ',')"); }
};

// Duplicates are kept and called in the order added, giving f, g, f. Subtracting f removes the
// last one and leaves f, g; removing the first would have given g, f. Assigning nil empties the
// list, and reading it back yields an empty delegate, not nil.
TEST_F(Delegates, CombineAndRemoveInTheEventForm) {
    Run("Listener.onEvent = Listener.onEvent + f; Listener.onEvent = Listener.onEvent + g"
        "; Listener.onEvent = Listener.onEvent + f");
    EXPECT_EQ(Listener::onEvent.size(), 3u);
    Listener::onEvent("1");
    EXPECT_EQ(Calls(), "f1,g1,f1");

    Run("calls = {}; Listener.onEvent = Listener.onEvent - f; Listener.Fire('2')");
    EXPECT_EQ(Calls(), "f2,g2") << "removal takes the most recent f";
    Run("calls = {}; Listener.onEvent = g; Listener.Fire('3')");
    EXPECT_EQ(Calls(), "g3") << "assigning a function replaces the list";
    Run("Listener.onEvent = nil");
    EXPECT_TRUE(Listener::onEvent.empty());
    EXPECT_TRUE(Bool("#Listener.onEvent == 0 and #TextDelegate.New() == 0"));
}

// Equality depends on members and their order: d holds f then g, so a separately built f + g
// equals it, while e holds g then f and differs. Adding a number is rejected with an error naming
// the accepted types.
TEST_F(Delegates, ScriptsBuildAndCallDelegateValues) {
    Run("d = TextDelegate.New(f) + g; d('x'); e = g + TextDelegate.New(f); e('y')");
    EXPECT_EQ(Calls(), "fx,gx,gy,fy") << "either operand may be the plain function";
    EXPECT_TRUE(Bool("#(d - TextDelegate.New(g)) == 1 and #(d - f - g) == 0"));
    EXPECT_TRUE(Bool("(TextDelegate.New(f) + g) == d and d ~= e"));
    EXPECT_NE(
        String("select(2, pcall(function() return d + 3 end))").find("function or TextDelegate expected"),
        std::string::npos);
}

// The member that raises sits between f and g, so g's call proves that the list continues past an
// error.
TEST_F(Delegates, AFailingMemberIsLoggedWithItsTracebackAndTheRestRun) {
    Run("Listener.onEvent = TextDelegate.New(f) + function() error('broken member') end + g");
    log->Clear();
    Listener::onEvent("!");
    EXPECT_EQ(Calls(), "f!,g!");
    auto errors = log->Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken member"), std::string::npos);
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos);
}

// The member stays in the list after its interpreter is gone, so the size is still 1, but calling
// it has no effect.
TEST_F(Delegates, MembersOfAClosedInterpreterDoNothing) {
    Run("Listener.onEvent = f");
    interpreter.reset();
    Listener::onEvent("late");  // must neither crash nor call into freed state
    EXPECT_EQ(Listener::onEvent.size(), 1u);
}

}  // namespace
}  // namespace binding_test
