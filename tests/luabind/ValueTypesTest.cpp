/*
 * Checks that math values keep their type and contents when they cross between C++ and Lua. One
 * parameterised suite runs each case of a Lua script as a separate test. The other tests push
 * values from C++ or set them in Lua, then inspect them on the opposite side through globals and
 * the Lua stack.
 */
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "tests/luabind/BindingFixture.h"
#include "tests/luabind/TestClasses.h"

namespace binding_test {
namespace {

const std::string kValueScript = "tests/luabind/value_types_test.lua";

class ValueTypesScript : public BindingFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(ValueTypesScript, Case) {
    RunLuaCase(*interpreter, kValueScript, GetParam());
}

// The case name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lua, ValueTypesScript, ::testing::ValuesIn(LuaCases(kValueScript)),
                         [](const auto& info) { return info.param; });

class ValueTypes : public BindingFixture {};

TEST_F(ValueTypes, CxxValuesArriveWithTheirLuaMetatables) {
    luabind::Push(L(), glm::vec3(1, 2, 3));
    lua_setglobal(L(), "pushed");
    luabind::Push(L(), engine::EulerToQuat(glm::vec3(0, 90, 0)));
    lua_setglobal(L(), "rotation");
    EXPECT_TRUE(Bool("getmetatable(pushed) == Vector3 and pushed + Vector3.one == Vector3.New(2, 3, 4)"));
    // A 90 degree turn about y carries forward onto right. The comparison uses a tolerance because
    // the rotation is computed in floating point.
    EXPECT_TRUE(Bool("(rotation * Vector3.forward - Vector3.right):Magnitude() < 1e-5"));

    Run("back = Quaternion.Euler(0, 180, 0)");
    lua_getglobal(L(), "back");
    glm::quat q = luabind::Stack<glm::quat>::Check(L(), -1);
    lua_pop(L(), 1);
    // A quaternion and its negation describe the same rotation, so comparing components would be
    // too strict.
    EXPECT_TRUE(engine::SameRotation(q, engine::EulerToQuat(glm::vec3(0, 180, 0))));
}

TEST_F(ValueTypes, ReflectedFieldsUseTheValueTypes) {
    Run(R"(
        node = Node.Create("holder")
    )");
    lua_getglobal(L(), "node");
    engine::Node* node = luabind::Stack<engine::Node*>::Check(L(), -1);
    lua_pop(L(), 1);
    ASSERT_NE(node, nullptr);
    Gadget* gadget = node->AddComponent<Gadget>();
    Run(R"(
        g = node:GetGadget()
        expect_eq(g.offset, Vector3.New(1, 2, 3))
        expect_eq(getmetatable(g.tint), Color)
        g.offset = Vector3.New(4, 5, 6)
        g.tint = Color.green
        g.offsetProperty = g.offsetProperty * 2
    )");
    // The script sets (4, 5, 6) through the field and doubles it through the property, so both
    // routes must reach the same member.
    EXPECT_EQ(gadget->offset, glm::vec3(8, 10, 12));
    EXPECT_EQ(gadget->tint, engine::Color(0, 1, 0, 1));
}

}  // namespace
}  // namespace binding_test
