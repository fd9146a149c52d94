// TvGuideHelper: lookups under its root and through the global fallback, overlay positions, and
// the presses it makes for the player, through the real frame loop.
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/TvGuideHelper.h"
#include "ui/TvToggle.h"
#include "ui/TvToggleGroup.h"
#include "ui/UIEventListener.h"

#include <gtest/gtest.h>

namespace ui_test {
namespace {

// Puts a guide on an overlay widget beside the UI it searches, and checks what it finds, where it
// places things and which presses it makes. Presses land in a listener or a button callback that
// writes to one shared log, so a test can compare their exact order. Frames are stepped by hand
// between calls, because a press is spread over two of them.
class TvGuideHelperTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = WidgetScene::Build();
        engine::Node* ui = scene.Widget("UI", {400, 300});
        panel = scene.Widget("Panel", {0, 0}, ui);
        target = scene.Widget("Target", {30, 20}, panel);
        overlay = scene.Widget("Overlay", {400, 300});
        guide = overlay->AddComponent<TvGuideHelper>();
        // Paths are resolved from UI, so the tests write "Panel/Target"; the overlay itself lies
        // outside that root.
        guide->SetGuideRoot(ui->transform());
    }

    // The click callback is recorded too, so that a click nobody expects shows up in the log. The
    // callbacks hold the fixture's address and may run only while the fixture exists.
    UIEventListener* Listen(engine::Node* node) {
        UIEventListener* listener = UIEventListener::Get(node);
        const auto record = [this](const char* what) {
            // Only the pointer is captured, which stays valid because the callers pass string
            // literals.
            return [this, what](engine::Node*, engine::PointerEventData&) { log.Add(what); };
        };
        listener->onDown = record("down");
        listener->onUp = record("up");
        listener->onClick = record("click");
        return listener;
    }

    WidgetScene scene;
    engine::Node* panel = nullptr;
    engine::Node* target = nullptr;
    engine::Node* overlay = nullptr;
    TvGuideHelper* guide = nullptr;
    CallLog log;
};

TEST_F(TvGuideHelperTest, MissingFieldsAreReportedOnceBeforeTheFirstFrame) {
    engine::ScopedLogCapture capture;
    RunFrames(2);
    EXPECT_TRUE(capture->Messages(engine::LogLevel::Error).empty()) << "an overlay canvas needs no camera";
    // This guide has a root but stands under no canvas, while the next one has no root at all.
    // Each reports once, and the second of the two frames adds nothing.
    engine::Node* loose = engine::Node::Create("loose guide");
    loose->AddComponent<TvGuideHelper>()->SetGuideRoot(overlay->transform());
    engine::Node::Create("rootless")->AddComponent<TvGuideHelper>();
    RunFrames(2);
    EXPECT_EQ(capture->Messages(engine::LogLevel::Error),
              (std::vector<std::string>{"TvGuideHelper not ready.", "TvGuideHelper not ready."}));
}

TEST_F(TvGuideHelperTest, LookupsUnderTheRootAndTheGlobalFallback) {
    engine::Node::Create("Elsewhere");
    EXPECT_TRUE(guide->uiExists("Panel/Target"));
    EXPECT_EQ(guide->findUi("Panel/Target"), target->transform());
    EXPECT_FALSE(guide->uiExists("Elsewhere"));
    // Here the two lookups differ: uiExists stays within the root, while findUi goes on to search
    // the whole scene. The assertion stops the test before the next line would dereference null.
    ASSERT_NE(guide->findUi("Elsewhere"), nullptr);
    EXPECT_EQ(guide->findUi("Elsewhere")->node()->name(), "Elsewhere");
    engine::Node::Find("Elsewhere")->SetActive(false);
    EXPECT_EQ(guide->findUi("Elsewhere"), nullptr) << "the fallback finds active nodes only";
    EXPECT_EQ(guide->findUi("Nobody"), nullptr);
}

TEST_F(TvGuideHelperTest, PositionsMapTheElementIntoTheOverlaysRect) {
    // Widgets sit on their parent's lower-left corner: Target's centre is on the screen at
    // (330, 260), the overlay's pivot at (400, 300).
    EXPECT_EQ(guide->getUiPosition("Panel/Target", overlay->transform()), glm::vec2(-70, -40));
    // A missing element and a target without a UI rect both give (0, 0), the same answer as an
    // element exactly on the pivot. Callers who must tell these apart have to ask uiExists or
    // findUi first.
    EXPECT_EQ(guide->getUiPosition("Nobody", overlay->transform()), glm::vec2(0, 0));
    engine::Node* plain = engine::Node::Create("plain");
    EXPECT_EQ(guide->getUiPosition("Panel/Target", plain->transform()), glm::vec2(0, 0)) << "not a UI rect";
}

TEST_F(TvGuideHelperTest, TryDownGivesDownNowAndUpNextFrameAndNeverClick) {
    Listen(target);
    RunFrames(1);
    guide->tryDown("Panel/Target");
    EXPECT_EQ(log.Joined(), "down");
    RunFrames(1);
    EXPECT_EQ(log.Joined(), "down,up");
    // The extra frames would expose a late click or a second release.
    RunFrames(3);
    EXPECT_EQ(log.Joined(), "down,up");
    guide->tryClick("Panel/Target");  // a listener only: the same press
    RunFrames(1);
    EXPECT_EQ(log.Joined(), "down,up,down,up");
}

TEST_F(TvGuideHelperTest, TheReleaseIsNotSentWhenTheGuideGoesAwayInBetween) {
    Listen(target);
    RunFrames(1);
    guide->tryDown("Panel/Target");
    // The release is still pending at this point. Deactivating the guide's node drops it, so the
    // target sees a press that never ends, even after two more frames.
    overlay->SetActive(false);
    RunFrames(2);
    EXPECT_EQ(log.Joined(), "down");
}

TEST_F(TvGuideHelperTest, TryClickPressesTheButtonFirstAndFlipsAToggleAgainstItsGroup) {
    Listen(target);
    auto* button = target->AddComponent<engine::Button>();
    button->onClick().AddListener([this] { log.Add("button"); });
    RunFrames(1);
    guide->tryClick("Panel/Target");
    RunFrames(1);
    // Target carries both a listener and a button. Had the press gone to the listener as well,
    // "down" and "up" would stand in the log.
    EXPECT_EQ(log.Joined(), "button");

    auto* group = panel->AddComponent<TvToggleGroup>();
    engine::Node* toggleNode = scene.Widget("Toggle", {-30, -20}, panel);
    auto* toggle = toggleNode->AddComponent<TvToggle>();
    toggle->SetGroup(group);
    toggle->SetIsOn(true);
    toggle->SetInteractable(false);
    RunFrames(1);
    guide->tryClick("Panel/Toggle");
    EXPECT_FALSE(toggle->isOn()) << "bypasses interactable and the switch-off rule";

    engine::ScopedLogCapture capture;
    // Panel holds a toggle group but no button, toggle or listener, so there is nothing to click.
    // The toggle node fails for tryDown because it has no listener, although tryClick could flip
    // it.
    guide->tryClick("Panel");
    guide->tryDown("Panel/Toggle");
    EXPECT_EQ(capture->Count("TvGuideHelper: can't click any widget"), 2u);
}

}  // namespace
}  // namespace ui_test
