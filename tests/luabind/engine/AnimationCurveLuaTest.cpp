// Animation curves built and evaluated by scripts, and curve fields read and written through the
// reflected properties.
#include <gtest/gtest.h>

#include "engine/math/AnimationCurve.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "luabind/engine/EngineBinding.h"
#include "tests/luabind/engine/EngineApiFixture.h"

namespace curve_lua_test {

// The default curve has two keys and rises from 0 to 1 over one second, which is where the 0.5 and
// the length of 2 expected below come from.
class Fader : public engine::Behaviour {
    ENGINE_COMPONENT(Fader)

  public:
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
};

}  // namespace curve_lua_test

TV_REFLECT(curve_lua_test::Fader, "Fader", engine::Behaviour) {
    type.Field("curve", &curve_lua_test::Fader::curve);
}

namespace curve_lua_test {
namespace {

class AnimationCurves : public engine_api_test::EngineApiFixture {
  protected:
    // The base SetUp has to run first because it creates the registry used here. Restart() builds
    // a new registry without coming through this method, so a test that calls it would lose the
    // Fader binding.
    void SetUp() override {
        EngineApiFixture::SetUp();
        engine::TypeRegistry::Global().Register<Fader>();
        luabind::ComponentClass<Fader>(*registry, "Fader").Base<engine::Behaviour>().Fields();
    }
};

TEST_F(AnimationCurves, AScriptBuildsACurveAndEvaluatesIt) {
    Run(R"(
        c = AnimationCurve.New(Keyframe.New(0, 0), {time = 2, value = 4})
        first = c:AddKey(1, 1)
        again = c:AddKey(1, 9)
        c.postWrapMode = WrapMode.Loop
    )");
    // The curve starts with keys at times 0 and 2, so a key at time 1 lands between them at index
    // 1. The second AddKey at that time is refused, which keeps the value at 1 and the length at
    // 3.
    EXPECT_EQ(Number("first"), 1) << "zero-based index of the new key";
    EXPECT_EQ(Number("again"), -1) << "a key already sits at that time";
    EXPECT_EQ(Number("c.length"), 3);
    EXPECT_EQ(Number("c:Evaluate(1)"), 1);
    EXPECT_EQ(Number("c:Evaluate(2)"), 4);
    // The keys span times 0 to 2, so time 3 wraps round to time 1.
    EXPECT_EQ(Number("c:Evaluate(3)"), Number("c:Evaluate(1)")) << "looping after the last key";
    EXPECT_EQ(Number("#c.keys"), 3);
    // The keys arrive as a Lua array counted from 1, unlike the index AddKey returns, so entry 3
    // is the last key, (2, 4).
    EXPECT_EQ(Number("c.keys[3].value"), 4);
    EXPECT_EQ(Number("AnimationCurve.Linear(0, 0, 1, 10):Evaluate(0.5)"), 5);
    EXPECT_EQ(Number("AnimationCurve.New({Keyframe.New(0, 3)}):Evaluate(7)"), 3);
    EXPECT_EQ(Number("AnimationCurve.New().length"), 0);
    Run("c.keys = {Keyframe.New(0, 1), Keyframe.New(1, 1)}");
    EXPECT_EQ(Number("c:Evaluate(0.5)"), 1);
    EXPECT_FALSE(Bool("pcall(AnimationCurve.New, 'steep')")) << "a key must be a Keyframe or a table";
    // In Lua 0/0 is NaN. pcall returns false and then the error message, and select(2, ...) picks
    // out the message.
    EXPECT_NE(String("select(2, pcall(AnimationCurve.New, Keyframe.New(0/0, 1)))").find("finite"),
              std::string::npos);
}

TEST_F(AnimationCurves, CurveFieldsReadAsCopiesAndTakeCurvesBack) {
    engine::Node* node = engine::Node::Create("Fade");
    Fader* fader = node->AddComponent<Fader>();
    Run(R"(
        local fader = Node.Find("Fade"):GetComponent("Fader")
        local c = fader.curve
        half = c:Evaluate(0.5)
        c:AddKey(0.5, 3)
        untouched = fader.curve.length
        fader.curve = c
        fader.curve = { keys = { {time = 0, value = 2}, {time = 1, value = 2} }, postWrapMode = "PingPong" }
    )");
    EXPECT_EQ(Number("half"), 0.5);
    EXPECT_EQ(Number("untouched"), 2) << "reading gives a copy";
    // The script first assigns the copy with three keys and then a plain table with two, so the
    // length shows that the second assignment replaced the whole curve.
    EXPECT_EQ(fader->curve.length(), 2);
    EXPECT_EQ(fader->curve.Evaluate(0.3f), 2.0f);
    EXPECT_EQ(fader->curve.postWrapMode, engine::CurveWrapMode::PingPong);
    Run("Node.Find('Fade'):GetComponent('Fader').curve = AnimationCurve.Linear(0, 0, 2, 4)");
    // The line from (0, 0) to (2, 4) has slope 2, so time 1 gives 2.
    EXPECT_EQ(fader->curve.Evaluate(1.0f), 2.0f);
    // The assignment is wrapped in a function so that pcall can catch the error it raises.
    EXPECT_FALSE(
        Bool("pcall(function() Node.Find('Fade'):GetComponent('Fader').curve = Keyframe.New() end)"));
}

}  // namespace
}  // namespace curve_lua_test
