// Content the kit has not seen: every component of the kit in one template with the values a
// careless or hostile author could give (counts huge or negative, sizes of zero, rates not a
// number, references left empty), loaded and played through the real loader and frame loop. The
// frames must run to the end with the problems in the log, never hang or crash.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "ui/UITweener.h"
#include "ui/UiKitTypes.h"

namespace ui_test {
namespace {

class UiKitHostileContentTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::TypeRegistry::Global().AddModule(&RegisterUiKitTypes);
    }
    engine::ScopedLogCapture log;
};

// One node per component, each with a UI rect, under one root.
std::string Template(const std::string& components) {
    return R"({"format": 1, "root": {"name": "Hostile", "rectTransform": {}, "children": [)" + components +
           "]}}";
}

std::string NodeWith(const std::string& name, const std::string& component) {
    return R"({"name": ")" + name + R"(", "rectTransform": {}, "components": [)" + component + "]}";
}

TEST_F(UiKitHostileContentTest, EveryComponentWithBadValuesPlaysItsFramesWithoutHangingOrCrashing) {
    const char* const tweens[] = {"TweenPosition", "TweenScale", "TweenRotation",
                                  "TweenAlpha",    "TweenColor", "TweenFillAmount",
                                  "TweenNumber",   "TweenCurve", "TweenScrollItem"};
    // Each tween kind twice: a duration so small that one frame crosses the ends millions of times
    // (ping-pong), and a duration and delay that are not numbers.
    std::string nodes;
    for (const char* tween : tweens) {
        for (const char* fields : {R"({"style": "PingPong", "duration": 1e-30})",
                                   R"({"style": "Loop", "duration": "NaN", "delay": "-Infinity"})"}) {
            nodes +=
                NodeWith(tween, std::string(R"({"type": ")") + tween + R"(", "fields": )" + fields + "}") +
                ",";
        }
    }
    nodes += NodeWith("reel", R"({"type": "TweenScrollItem", "fields": {"scrollCount": 2147483647,
        "itemSize": 2147483647, "space": 2147483647, "duration": 0.001, "items": [null, null]}})") +
             ",";
    nodes +=
        NodeWith("sheet", R"({"type": "TvSpriteSheet", "fields": {"FPS": 1e38, "startFrame": -7}})") + ",";
    nodes +=
        NodeWith("bar",
                 R"({"type": "NodeBar", "fields": {"count": 2147483647, "width": -5, "items": [null]}})") +
        ",";
    nodes += NodeWith("writer", R"({"type": "TypeWriterEffect", "fields": {"charsPerSecond": -1}})") + ",";
    nodes += NodeWith("cloner", R"({"type": "TvItemCloner", "fields": {"itemCount": 2147483647}})") + ",";
    nodes += NodeWith("carousel", R"({"type": "TvCarousel", "fields": {"width": "NaN", "spacing": "Infinity",
        "maxScale": -1e38, "items": [null]}})") +
             ",";
    nodes +=
        NodeWith(
            "card",
            R"({"type": "TvCarouselItem", "fields": {"v": "NaN", "imgList": [null], "txtList": [null]}})") +
        ",";
    nodes +=
        NodeWith("switcher",
                 R"({"type": "SpriteSwitcher", "fields": {"m_Index": -2147483648, "sprites": [null]}})") +
        ",";
    nodes += NodeWith("images", R"({"type": "ImageSwitcher", "fields": {"m_Index": 2147483647}})") + ",";
    nodes += NodeWith("shadow", R"({"type": "TvShadow", "fields": {"m_Scl": [1e38, 0, -1e38]}})") + ",";
    nodes += NodeWith("scroll", R"({"type": "TvScrollRect", "fields": {"totalCount": -5, "itemNumber": 0,
        "elasticity": -1, "decelerationRate": "NaN", "scrollSensitivity": "Infinity"}})") +
             ",";
    nodes += NodeWith("toggle", R"({"type": "TvToggle", "fields": {"isOn": true}})") + ",";
    nodes += NodeWith("simple", R"({"type": "SimpleToggle", "fields": {"isOn": true}})") + ",";
    nodes += NodeWith("group", R"({"type": "TweenGroup", "fields": {"tweenGroup": -2147483648}})") + ",";
    nodes += NodeWith("director", R"({"type": "TvTweenDirector"})") + ",";
    nodes += NodeWith("animator", R"({"type": "TvGameAnimator"})") + ",";
    nodes += NodeWith("guide", R"({"type": "TvGuideHelper"})") + ",";
    nodes += NodeWith("scaler", R"({"type": "CanvasScaleControl"})") + ",";
    nodes += NodeWith("trigger", R"({"type": "TvTriggerCallback"})") + ",";
    nodes += NodeWith("listener", R"({"type": "UIEventListener"})");

    const engine::NodeTreeLoad load = engine::LoadNodeTree(Template(nodes), "Hostile.json");
    ASSERT_TRUE(load) << load.error;
    engine::Node* root = engine::Instantiate(*load.root, nullptr, false);
    ASSERT_NE(root, nullptr);
    StepFrames(60, 1.0 / 30.0);

    for (int i = 0; i < 2 * static_cast<int>(std::size(tweens)); ++i) {
        const auto* tween = root->transform()->GetChild(i)->node()->GetComponent<UITweener>();
        ASSERT_NE(tween, nullptr);
        if (i % 2 == 0) {
            EXPECT_GE(tween->tweenFactor(), 0.0f) << tween->TypeName();
            EXPECT_LE(tween->tweenFactor(), 1.0f) << tween->TypeName();
        }
    }
    EXPECT_TRUE(log->Contains("TvGuideHelper not ready."));
}

}  // namespace
}  // namespace ui_test
