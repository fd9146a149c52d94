// Animation curves as reflected fields: keys with their tangents (infinite ones too) and wrap modes
// survive JSON and instantiation; bad curve data is refused with the field's path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/math/AnimationCurve.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"

namespace curve_field_test {

class Easing : public engine::Behaviour {
    ENGINE_COMPONENT(Easing)

  public:
    engine::AnimationCurve curve;
};

}  // namespace curve_field_test

TV_REFLECT(curve_field_test::Easing, "Easing", engine::Behaviour) {
    type.Field("curve", &curve_field_test::Easing::curve);
}

namespace curve_field_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The keys are listed at times 1, 0, 2, so the load has to sort them, and the last one leaves out
// its tangents, which then read as 0. JSON numbers can't express infinity, so that tangent is
// given as the string "Infinity".
constexpr const char* kTemplate = R"({"format": 1, "root": {"name": "Fade", "components": [
  {"type": "Easing", "fields": {"curve": {
    "keys": [{"time": 1, "value": 2, "inTangent": 0.5, "outTangent": "Infinity"},
             {"time": 0, "value": 0, "inTangent": 0, "outTangent": 2},
             {"time": 2, "value": 5}],
    "preWrapMode": "PingPong", "postWrapMode": "Loop"}}}]}})";

class CurveField : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::Reset();
        engine::TypeRegistry::Global().Register<Easing>();
    }
    void TearDown() override { engine::Runtime::Reset(); }
    engine::ScopedLogCapture log;
};

// Shared by the loaded, reloaded and instantiated curves. The ASSERT on the length guards the
// indexing below it, but a failure returns from this helper only and the calling test carries on.
void ExpectTheTemplatesCurve(const engine::AnimationCurve& curve) {
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[0], (engine::Keyframe{0, 0, 0, 2})) << "keys are sorted by time";
    EXPECT_EQ(curve.keys()[1], (engine::Keyframe{1, 2, 0.5f, kInf}));
    EXPECT_EQ(curve.keys()[2], (engine::Keyframe{2, 5, 0, 0}));
    EXPECT_EQ(curve.preWrapMode, engine::CurveWrapMode::PingPong);
    EXPECT_EQ(curve.postWrapMode, engine::CurveWrapMode::Loop);
    // Time 1.5 lies halfway between the keys (1, 2) and (2, 5). A straight line would give 3.5;
    // the infinite outTangent of the key at 1 keeps the value at 2 instead.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 2.0f) << "an infinite tangent holds the value (a step)";
}

TEST_F(CurveField, LoadsSavesAndCopiesWithTangentsAndWrapModes) {
    engine::NodeTreeLoad load = engine::LoadNodeTree(kTemplate, "fade.json");
    ASSERT_TRUE(load) << load.error;
    ExpectTheTemplatesCurve(load.root->GetComponent<Easing>()->curve);

    const std::string saved = engine::SaveNodeTree(*load.root);
    // Looks at the text itself, because the number has to be saved in the same string form that
    // the loader accepts.
    EXPECT_NE(saved.find("\"Infinity\""), std::string::npos) << saved;
    engine::NodeTreeLoad again = engine::LoadNodeTree(saved, "saved.json");
    ASSERT_TRUE(again) << again.error;
    ExpectTheTemplatesCurve(again.root->GetComponent<Easing>()->curve);

    // Instantiation copies from the live node with no JSON text supplied by the test, so the curve
    // is checked on this route as well.
    engine::Node* copy = engine::Instantiate(*load.root);
    ASSERT_NE(copy, nullptr);
    ExpectTheTemplatesCurve(copy->GetComponent<Easing>()->curve);
}

TEST_F(CurveField, BadCurveDataIsRefusedWithItsPath) {
    struct Case {
        const char* fields;
        const char* problem;
    };
    // Each problem is only a fragment of the expected error: a field path, the rejected word or
    // the rule that was broken. The last case parses as a time but fails because keys can't be
    // ordered by NaN.
    const Case cases[] = {
        {R"({"curve": {"keys": [{"time": "soon"}]}})", "curve.keys[0].time"},
        {R"({"curve": {"postWrapMode": "Bounce"}})", "Bounce"},
        {R"({"curve": {"keys": {"time": 1}}})", "curve.keys"},
        {R"({"curve": {"keys": [{"time": "NaN"}]}})", "a key's time must be a finite number"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"format": 1, "root": {"name": "F", "components": [)") +
                                 R"({"type": "Easing", "fields": )" + c.fields + "}]}}";
        log->Clear();
        engine::NodeTreeLoad load = engine::LoadNodeTree(text, "bad.json");
        EXPECT_FALSE(load) << c.fields;
        EXPECT_NE(load.error.find(c.problem), std::string::npos) << load.error;
    }
}

}  // namespace
}  // namespace curve_field_test
