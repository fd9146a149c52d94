// SimpleToggle and its group, clicked through the event system on their invisible hit areas.
#include "engine/core/Log.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/SimpleToggle.h"
#include "ui/SimpleToggleGroup.h"
#include "ui/UIEventListener.h"

#include <gtest/gtest.h>

namespace ui_test {
namespace {

// GoogleTest builds a new fixture object for each test, so the log starts empty and the group is a
// fresh one on the canvas node.
class SimpleToggleTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = WidgetScene::Build();
        group = scene.canvas->AddComponent<SimpleToggleGroup>();
    }

    // The state and the group are set before any frame has run, so the toggle meets them when it
    // starts. Pass a null group for a toggle that stands alone.
    SimpleToggle* Make(const std::string& name, glm::vec2 at, bool on, SimpleToggleGroup* inGroup) {
        engine::Node* node = scene.Widget(name, at);
        auto* toggle = node->AddComponent<SimpleToggle>();
        toggle->SetOnImage(engine::Node::Create(name + " on"));
        toggle->SetOffImage(engine::Node::Create(name + " off"));
        toggle->isOn = on;
        toggle->SetGroup(inGroup);
        // The name is captured by value because the callback outlives this call. Entries read like
        // "a:false", and Joined puts commas between them.
        toggle->OnChange = [this, name](bool value) { log.Add(name + ":" + (value ? "true" : "false")); };
        return toggle;
    }

    WidgetScene scene;
    SimpleToggleGroup* group = nullptr;
    CallLog log;
};

TEST_F(SimpleToggleTest, TheFirstToStartOnWinsSilentlyAndAClickReportsTheOldOneFirst) {
    SimpleToggle* a = Make("a", {150, 300}, true, group);
    SimpleToggle* b = Make("b", {350, 300}, true, group);
    SimpleToggle* c = Make("c", {550, 300}, false, group);
    // The starts happen in this frame. Both a and b ask to be on; a is first and keeps the group,
    // so b is switched off along with its images.
    RunFrames(1);
    EXPECT_TRUE(a->isOn);
    EXPECT_FALSE(b->isOn);
    EXPECT_FALSE(b->onImage()->activeSelf());
    EXPECT_TRUE(b->offImage()->activeSelf());
    EXPECT_EQ(group->curActiveToggle(), a);
    EXPECT_EQ(log.Joined(), "") << "no OnChange at start";

    Click({550, 300});
    EXPECT_EQ(log.Joined(), "a:false,c:true");
    Click({550, 300});
    EXPECT_EQ(log.Joined(), "a:false,c:true") << "the active member cannot be clicked off";
    EXPECT_TRUE(c->isOn);
    EXPECT_TRUE(c->onImage()->activeSelf());
}

TEST_F(SimpleToggleTest, OutsideAGroupTurnOnFlipsAndClicksWaitForTheFirstFrame) {
    SimpleToggle* t = Make("t", {150, 300}, true, nullptr);
    EXPECT_EQ(t->node()->GetComponent<UIEventListener>(), nullptr) << "wired before the first frame";
    RunFrames(1);
    // Without a group TurnOn inverts the state, so a toggle that is already on goes off.
    t->TurnOn();
    EXPECT_FALSE(t->isOn);
    EXPECT_EQ(log.Joined(), "t:false");
    Click({150, 300});
    EXPECT_EQ(log.Joined(), "t:false,t:true");
}

TEST_F(SimpleToggleTest, SetValueIsSilentChangeValueReportsAndNeitherAsksTheGroup) {
    SimpleToggle* a = Make("a", {150, 300}, true, group);
    SimpleToggle* b = Make("b", {350, 300}, false, group);
    RunFrames(1);
    // Changes the state and the images but calls no OnChange, and the group still holds a as its
    // active toggle.
    b->SetValue(true);
    EXPECT_EQ(log.Joined(), "");
    EXPECT_TRUE(b->onImage()->activeSelf());
    b->ChangeValue(true);
    EXPECT_EQ(log.Joined(), "") << "no change";
    b->ChangeValue(false);
    EXPECT_EQ(log.Joined(), "b:false");
    EXPECT_EQ(group->curActiveToggle(), a);

    // A member turned on behind the group's back cannot be clicked off: refused, with the line.
    b->SetValue(true);
    // Must exist before the click, since it collects what is logged while it is in scope.
    engine::ScopedLogCapture capture;
    Click({350, 300});
    EXPECT_TRUE(b->isOn);
    EXPECT_EQ(capture->Messages(engine::LogLevel::Error),
              std::vector<std::string>{"didn't register SimpleToggle:b"});
}

}  // namespace
}  // namespace ui_test
