// The sample game's tween panel as content authors write it: tweens configured in a node
// template, loaded and instantiated through the engine's loader, the reel's items remapped.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/luabind/LuaTestRunner.h"
#include "ui/TvCarousel.h"
#include "ui/TweenNumber.h"
#include "ui/TweenScrollItem.h"
#include "ui/UiKitTypes.h"

namespace ui_test {
namespace {

// Loads node templates from JSON text, instantiates them and checks the components that come out.
// SetUp registers the kit's types before anything is loaded, because the templates name their
// components by type string. Both tests go from text through LoadNodeTree and Instantiate to
// GetComponent, and assert the load first because its root is dereferenced next.
class TweenTemplateTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::TypeRegistry::Global().AddModule(&RegisterUiKitTypes);
    }
};

TEST_F(TweenTemplateTest, TheSamplePanelsTweensLoadWithTheirSettingsAndItems) {
    std::ifstream in(TvTest::SourcePath("content/sample/bundles/ui/PanelTweens.json"));
    std::stringstream text;
    text << in.rdbuf();
    const engine::NodeTreeLoad load = engine::LoadNodeTree(text.str(), "PanelTweens.json");
    ASSERT_TRUE(load) << load.error;
    engine::Node* panel = engine::Instantiate(*load.root, nullptr, false);
    ASSERT_NE(panel, nullptr);

    auto* score = panel->transform()->Find("Score/Value")->GetComponent<TweenNumber>();
    ASSERT_NE(score, nullptr);
    EXPECT_FALSE(score->enabled());
    EXPECT_EQ(score->duration, 2.5f);
    EXPECT_EQ(score->method, UITweener::Method::EaseOut);

    engine::Transform* window = panel->transform()->Find("Reel");
    auto* reel = window->GetComponent<TweenScrollItem>();
    ASSERT_NE(reel, nullptr);
    // The size has to hold before the loop, which indexes items 0 to 3 without a check of its own.
    ASSERT_EQ(reel->items.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Comparing addresses with the instance's own children proves that the references were
        // remapped on instantiation and do not point into the loaded template.
        EXPECT_EQ(reel->items[static_cast<size_t>(i)].Get(), window->GetChild(i)) << "item " << i;
    }
    EXPECT_EQ(reel->m_TotalLen, 4 * 70)
        << "the reel's arithmetic is set up on creation, from the loaded fields";
    // Half of the total length, negated: 4 * 70 = 280, and -280 / 2 = -140.
    EXPECT_EQ(reel->m_BottomY, -140.0f);
}

TEST_F(TweenTemplateTest, ACarouselsCurvesComeFromItsTemplate) {
    // Only the scale curve is given: the others keep their defaults.
    const engine::NodeTreeLoad load = engine::LoadNodeTree(R"({"format": 1, "root": {"name": "Cards",
        "components": [{"type": "TvCarousel", "fields": {"width": 300,
            "scaleCurve": {"keys": [{"time": -1, "value": 0.2, "inTangent": 0, "outTangent": 0},
                                    {"time": 1, "value": 0.2, "inTangent": 0, "outTangent": 0}]}}}]}})",
                                                           "Cards.json");
    ASSERT_TRUE(load) << load.error;
    engine::Node* cards = engine::Instantiate(*load.root, nullptr, false);
    auto* carousel = cards->GetComponent<TvCarousel>();
    ASSERT_NE(carousel, nullptr);
    // Both keys are 0.2 with flat tangents, so the curve is 0.2 throughout, at 0 as well.
    EXPECT_FLOAT_EQ(carousel->ScaleAt(0.0f), 0.2f);
    // The width of 300 from the template, halfway along: 300 * 0.5 = 150.
    EXPECT_FLOAT_EQ(carousel->PositionAt(0.5f), 150.0f) << "the default position curve";
    EXPECT_FLOAT_EQ(carousel->AlphaAt(0.0f), 1.0f) << "the default alpha curve";
}

}  // namespace
}  // namespace ui_test
