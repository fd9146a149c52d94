/*
 * Drives the loading view purely through dispatched events and checks the panel, text and progress
 * references it exposes, the scene and the captured log. The fixture builds a fresh view for each
 * test on top of global state: the runtime, the event dispatcher and the resource root. The tests
 * follow the panel from its creation through updates to its removal, then cover a missing template
 * and a destroyed view.
 */
#include "boot/AppView.h"

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "shell/EventDispatcher.h"
#include "shell/GameEvent.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using TvFramework::EventDispatcher;
using TvFramework::GameEvent;

// The loading view with the player's real built-in "PanelLoading".
class AppViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Scene and listeners are global, so they are cleared on both sides of a test; a view left
        // from an earlier one would otherwise answer these events too.
        engine::Runtime::Reset();
        EventDispatcher::ClearForTests();
        engine::Resources::SetRoot(std::string(TV_TEST_SOURCE_DIR) + "/content/builtin");
        view = engine::Node::Create("Main")->AddComponent<AppView>();
    }
    void TearDown() override {
        engine::Runtime::Reset();
        EventDispatcher::ClearForTests();
    }
    static void Frame() { engine::Runtime::Step(1.0 / 30.0); }

    AppView* view = nullptr;
    // Constructed with the fixture, before SetUp runs, so messages logged while the view is
    // created are captured as well.
    engine::ScopedLogCapture log;
};

TEST_F(AppViewTest, LoadingStartShowsOnePanelWithItsLabelAndBar) {
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START, std::string("正在准备游戏"));
    ASSERT_TRUE(view->panel) << log->Entries().size();
    EXPECT_EQ(view->panel->name(), "PanelLoading");
    EXPECT_EQ(view->panel->transform()->parent(), nullptr);  // no Canvas: at the top of the scene
    ASSERT_TRUE(view->text);
    ASSERT_TRUE(view->progress);

    // A second start must reuse the panel, so the node's address is compared, not just its name.
    engine::Node* first = view->panel.Get();
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START);
    EXPECT_EQ(view->panel.Get(), first);
    EXPECT_EQ(engine::Node::Find("PanelLoading"), first);
}

TEST_F(AppViewTest, ThePanelGoesUnderTheCanvasKeepingItsLocalPlacement) {
    engine::Node* canvas = engine::Node::Create("UIRoot");
    // The node is named "UIRoot", so it is the tag that has to lead the view to it.
    canvas->SetTag("Canvas");
    // The offset makes the two ways of attaching differ: a panel holding its world position at the
    // origin would end up at local (-100, -50, 0) instead of zero.
    canvas->transform()->SetPosition({100, 50, 0});
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START);
    ASSERT_TRUE(view->panel);
    EXPECT_EQ(view->panel->transform()->parent(), canvas->transform());
    EXPECT_EQ(view->panel->transform()->localPosition(), glm::vec3(0, 0, 0));
}

TEST_F(AppViewTest, MessagesAndProgressReachTheBoundControls) {
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START);
    ASSERT_TRUE(view->text && view->progress);
    EventDispatcher::DispatchEvent(GameEvent::UPDATE_MESSAGE, std::string("下载中"));
    EXPECT_EQ(view->text->text(), "下载中");
    EventDispatcher::DispatchEvent(GameEvent::LOADING_PROGRESS, std::string());  // the extraction's
    EXPECT_EQ(view->text->text(), "");

    // A script's number shows as its tostring would, not rounded to six digits.
    EventDispatcher::DispatchEvent(GameEvent::UPDATE_MESSAGE, 1234567.0);
    // Default stream formatting would give 1.23457e+06 here.
    EXPECT_EQ(view->text->text(), "1234567");

    // Text and numbers are both accepted, as are surrounding spaces and a leading plus.
    // Neighbouring cases expect different values, so an ignored event would show.
    const std::pair<TvFramework::EventData, float> progressCases[] = {{std::string("0.5"), 0.5f},
                                                                      {0.75, 0.75f},
                                                                      {std::string(" 0.25 "), 0.25f},
                                                                      {std::string("+0.75"), 0.75f}};
    for (const auto& [data, expected] : progressCases) {
        EventDispatcher::DispatchEvent(GameEvent::UPDATE_PROGRESS, data);
        EXPECT_FLOAT_EQ(view->progress->value(), expected) << TvFramework::EventDataToString(data);
    }
    EventDispatcher::DispatchEvent(GameEvent::UPDATE_PROGRESS, std::string("half"));
    // The bar still holds 0.75 from the last case above, so rejected text must leave it unchanged.
    EXPECT_FLOAT_EQ(view->progress->value(), 0.75f);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "\"half\" is not a number"));
}

TEST_F(AppViewTest, LoadingEndRemovesThePanelAndANewStartMakesANewOne) {
    EventDispatcher::DispatchEvent(GameEvent::LOADING_END);  // nothing shown: nothing happens
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START);
    // A separate weak reference, because the view clears its own at LOADING_END and could no
    // longer tell whether the node is gone.
    engine::WeakRef<engine::Node> first = view->panel;
    EventDispatcher::DispatchEvent(GameEvent::LOADING_END, std::string("ignored"));
    EXPECT_FALSE(view->panel || view->text || view->progress);
    // The view lets go of its references at once, but the node is only expected to be gone after a
    // frame has run.
    Frame();
    EXPECT_FALSE(first);
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START);
    EXPECT_TRUE(view->panel);
}

TEST_F(AppViewTest, AMissingTemplateIsLoggedAndShowsNothing) {
    // The root changes after the view was created, so this also relies on the template being
    // looked up when loading starts.
    engine::Resources::SetRoot(std::string(TV_TEST_SOURCE_DIR) + "/content/sample");
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START);
    EXPECT_FALSE(view->panel);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "PanelLoading"));
}

TEST_F(AppViewTest, ADestroyedViewStopsListening) {
    // The view goes with its node and the pointer dangles from here on, so the result is checked
    // through the scene and not through view->panel.
    engine::Object::DestroyImmediate(view->node());
    EventDispatcher::DispatchEvent(GameEvent::LOADING_START);
    EXPECT_EQ(engine::Node::Find("PanelLoading"), nullptr);
}

}  // namespace
