// Engine objects as userdata: identity, weak handles, destroyed objects, dynamic classes.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "luabind/LuaLooper.h"
#include "tests/luabind/BindingFixture.h"
#include "tests/luabind/TestClasses.h"

namespace binding_test {
namespace {

class Objects : public BindingFixture {
  protected:
    // Pushes through the base pointer type, so the object's class has to be found at run time.
    // PublishAs pushes through the static type T instead.
    void Publish(const char* name, engine::Object* object) {
        luabind::Stack<engine::Object*>::Push(L(), object);
        lua_setglobal(L(), name);
    }
    template <typename T>
    void PublishAs(const char* name, T* object) {
        luabind::Push(L(), object);
        lua_setglobal(L(), name);
    }
};

TEST_F(Objects, OneUserdataPerLiveObjectSoIdentityAndTableKeysWork) {
    engine::Node* node = engine::Node::Create("hero");
    PublishAs("a", node);
    PublishAs("b", node);
    // rawequal ignores metamethods, so it passes only if both pushes gave the very same userdata,
    // not two equal ones.
    EXPECT_TRUE(Bool("rawequal(a, b)"));
    Run("t = {}; t[a] = 'found'");
    PublishAs("c", node);
    // Table lookup goes by identity as well: a fresh userdata for c would not find the value
    // stored under a.
    EXPECT_EQ(String("t[c]"), "found");
    EXPECT_EQ(String("a.name"), "hero");
    EXPECT_TRUE(Bool("a:Equals(b) and not IsNull(a) and not a:Equals(nil)"));
}

TEST_F(Objects, DestroyedObjectsReadAsNullAndRefuseUse) {
    engine::Node* node = engine::Node::Create("doomed");
    PublishAs("n", node);
    engine::Object::DestroyImmediate(node);
    EXPECT_TRUE(Bool("IsNull(n)"));
    // Equals still works on a destroyed object and treats it as nil, while the other members below
    // raise.
    EXPECT_TRUE(Bool("n:Equals(nil)"));
    EXPECT_TRUE(Bool("IsNull(nil)"));
    // Values that are not engine objects, such as a Counter, have no destroyed state to report.
    EXPECT_FALSE(Bool("IsNull(Counter.New())"));
    EXPECT_EQ(String("n"), "Node (destroyed)");
    // n.SetActive is evaluated before pcall starts, so fetching a method from a destroyed object
    // must succeed; only the call raises.
    EXPECT_EQ(String("select(2, pcall(n.SetActive, n, true))").find("attempt to use a destroyed Node") !=
                  std::string::npos,
              true);
    // Reading a property raises at the access itself, so it has to sit inside a function for pcall
    // to catch it.
    EXPECT_NE(
        String("select(2, pcall(function() return n.name end))").find("attempt to use a destroyed Node"),
        std::string::npos);
    // A destroyed object passed where an object is expected reads as null.
    Run("other = Node.Create('other')");
    // The destroyed argument compares as null with a live node: the answer is false, and no error
    // is raised.
    EXPECT_FALSE(Bool("other:Equals(n)"));
}

TEST_F(Objects, DeferredDestroyTakesEffectAtTheEndOfTheFrame) {
    engine::Node* node = engine::Node::Create("later");
    PublishAs("n", node);
    engine::Object::Destroy(node);
    // Destroy only marks the node, so Lua still sees it as alive until the frame run by Step has
    // ended.
    EXPECT_FALSE(Bool("IsNull(n)"));
    Step();
    EXPECT_TRUE(Bool("IsNull(n)"));
}

TEST_F(Objects, ObjectsGetTheirMostDerivedBoundClass) {
    engine::Node* node = engine::Node::Create("host");
    node->AddComponent<SpecialGadget>()->title = "sg";
    PublishAs("n", node);
    // GetGadget returns a Gadget*; the userdata is still a SpecialGadget.
    EXPECT_EQ(String("n:GetGadget():Special()"), "special sg");
    // A component's node property leads back to its node, and through it to the node's own
    // properties.
    EXPECT_EQ(String("n:GetGadget().node.name"), "host");
    // Fields of the derived class and of its base can both be reached through the one userdata.
    EXPECT_TRUE(Bool("n:GetGadget().special == true and n:GetGadget().level == 3"));
    EXPECT_EQ(Number("n:GetGadget():Twice(21)"), 42);
    // A component class nobody bound still arrives with Equals and IsNull.
    auto* looper = node->AddComponent<luabind::LuaLooper>();
    // Pushed as a plain engine::Object, since LuaLooper has no bound class here to push it as.
    Publish("looper", looper);
    EXPECT_TRUE(Bool("looper:Equals(looper) and not IsNull(looper)"));
    // The text form falls back to the name of the nearest bound class, Object, followed by the
    // name of the node.
    EXPECT_EQ(String("looper"), "Object: host");
}

TEST_F(Objects, ReflectedFieldsHaveTheirAccess) {
    engine::Node* node = engine::Node::Create("host");
    auto* gadget = node->AddComponent<Gadget>();
    PublishAs("g", gadget);
    // Writes from Lua land in the C++ fields themselves, which the checks below read directly. The
    // target field takes a node userdata and stores the pointer.
    Run("g.speed = 4.25; g.level = 7; g.title = 'renamed'; g.target = g.node");
    EXPECT_FLOAT_EQ(gadget->speed, 4.25f);
    EXPECT_EQ(gadget->level, 7);
    EXPECT_EQ(gadget->title, "renamed");
    EXPECT_EQ(gadget->target, node);
    EXPECT_EQ(Number("g.computed"), 70);
    // The assignment is wrapped in a function because it is the statement itself that raises; the
    // message names both property and class.
    EXPECT_NE(String("select(2, pcall(function() g.computed = 1 end))")
                  .find("property 'computed' of class 'Gadget' is read-only"),
              std::string::npos);
    EXPECT_NE(String("select(2, pcall(function() g.level = 'high' end))").find("cannot set Gadget.level"),
              std::string::npos);
    // Numbers with no integer to become are refused; a fraction is dropped, as for arguments.
    for (const char* number : {"0/0", "1/0", "-1/0", "2^70"}) {
        // In order these are not-a-number, both infinities, and a value beyond the range of a
        // 64-bit integer.
        EXPECT_NE(String(std::string("select(2, pcall(function() g.level = ") + number + " end))")
                      .find("cannot set Gadget.level"),
                  std::string::npos)
            << number;
    }
    // A refused assignment leaves the field as it was, so it still holds the 7 written above.
    EXPECT_EQ(gadget->level, 7);
    Run("g.level = 7.75");
    EXPECT_EQ(gadget->level, 7);
    // nil is a valid value for an object field and clears the pointer.
    Run("g.target = nil");
    EXPECT_EQ(gadget->target, nullptr);
    // Numeric strings are numbers here too, as they are for arguments.
    Run("g.level = '12'; g.speed = ' 2.5 '");
    EXPECT_EQ(gadget->level, 12);
    EXPECT_FLOAT_EQ(gadget->speed, 2.5f);
    EXPECT_NE(String("select(2, pcall(function() g.speed = '2.5x' end))").find("cannot set Gadget.speed"),
              std::string::npos);
    EXPECT_FLOAT_EQ(gadget->speed, 2.5f);
}

}  // namespace
}  // namespace binding_test
