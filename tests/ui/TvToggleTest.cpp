// TvToggle and its group, clicked through the event system: the order of the callbacks, refusals,
// membership following activity, and the fades.
#include "engine/core/Time.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/TvToggle.h"
#include "ui/TvToggleGroup.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ui_test {
namespace {

// Drives three toggles that share one group on a canvas, by simulated clicks and direct calls, and
// checks their callbacks, the group's membership and the alpha of the check marks. SetUp leaves t1
// on and the log empty, so the expected strings hold just what the test body causes. Clicks aim at
// the positions that At gave the widgets. The listeners append to one shared log, so its order
// shows that the toggle going off reports before the one going on.
class TvToggleTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = WidgetScene::Build();
        group = scene.canvas->AddComponent<TvToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            engine::Node* node = scene.Widget("t" + std::to_string(i + 1), At(i));
            node->AddComponent<engine::Image>();
            engine::Node* check = scene.Widget("check", At(i), node);
            check->AddComponent<engine::Image>();
            TvToggle* toggle = node->AddComponent<TvToggle>();
            toggle->SetGraphic(dynamic_cast<engine::RectTransform*>(check->transform()));
            toggle->SetGroup(group);
            const std::string name = node->name();
            // The name is captured by value because the listener runs after this pass of the loop,
            // and its local string, are gone.
            toggle->onValueChanged.AddListener(
                [this, name](bool on) { log.Add(name + ":" + (on ? "true" : "false")); });
            toggles.push_back(toggle);
        }
        // The false argument keeps the toggle's own callback quiet. One frame then runs, and the
        // log is cleared for the test body.
        toggles[0]->Set(true, false);
        RunFrames(1);
        log.calls.clear();
    }

    static glm::vec2 At(int i) { return {150.0f + 200.0f * static_cast<float>(i), 300.0f}; }
    static float Alpha(TvToggle* t) {
        return t->graphic()->node()->GetComponent<engine::CanvasRenderer>()->GetAlpha();
    }

    WidgetScene scene;
    TvToggleGroup* group = nullptr;
    std::vector<TvToggle*> toggles;
    CallLog log;
};

TEST_F(TvToggleTest, AClickTurnsTheOthersOffFirstAndAClickOnTheOneOnDoesNothing) {
    Click(At(1));
    EXPECT_EQ(log.Joined(), "t1:false,t2:true");
    Click(At(1));
    EXPECT_EQ(log.Joined(), "t1:false,t2:true") << "the group does not allow switching off";
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(group->ActiveToggles(), std::vector<TvToggle*>{toggles[1]});
}

TEST_F(TvToggleTest, WithSwitchOffAllowedAClickLeavesNoneOn) {
    group->SetAllowSwitchOff(true);
    Click(At(0));
    EXPECT_EQ(log.Joined(), "t1:false");
    EXPECT_FALSE(group->AnyTogglesOn());
}

// Three calls that must stay silent: switching on t1, which is on already, clicking t2 with button
// 1, and switching off t3, which is off already.
TEST_F(TvToggleTest, OnlyAChangeReportsAndOtherButtonsAreIgnored) {
    toggles[0]->SetIsOn(true);
    Click(At(1), 1);
    EXPECT_EQ(log.Joined(), "");
    toggles[2]->SetIsOn(false);
    EXPECT_EQ(log.Joined(), "");
}

TEST_F(TvToggleTest, SetAllTogglesOffTurnsEveryMemberOffAndKeepsTheSetting) {
    toggles[2]->Set(true, false);  // two on: a state only scripts make
    group->SetAllTogglesOff();
    EXPECT_EQ(log.Joined(), "t1:false,t3:false");
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_FALSE(group->allowSwitchOff());
}

TEST_F(TvToggleTest, ADisabledToggleIsLeftAloneAndRejoinsWithoutSwitchingOthers) {
    toggles[2]->SetEnabled(false);
    toggles[2]->Set(true, false);  // not active: no group to notify
    EXPECT_TRUE(toggles[0]->isOn());
    Click(At(1));
    EXPECT_EQ(log.Joined(), "t1:false,t2:true");
    EXPECT_TRUE(toggles[2]->isOn()) << "not a member while disabled";
    EXPECT_EQ(group->toggles().size(), 2u);
    toggles[2]->SetEnabled(true);
    EXPECT_EQ(log.Joined(), "t1:false,t2:true") << "re-enabling does not notify the group";
    // The group had shrunk to two members above, so finding t3 at the back shows that it joined
    // again. It is still on next to t2.
    EXPECT_EQ(group->toggles().back(), toggles[2]);
}

TEST_F(TvToggleTest, TurningOnAToggleTheGroupDoesNotKnowRaisesTheArgumentError) {
    engine::Node* stranger = scene.Widget("stranger", {400, 500});
    TvToggle* outsider = stranger->AddComponent<TvToggle>();
    // A try block rather than EXPECT_THROW, because the whole message is compared: the toggle's
    // node and type, then the group's.
    try {
        group->NotifyToggleOn(outsider);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "using engine;Toggle stranger (TvToggle) is not part of TvToggleGroup Canvas (TvToggleGroup)");
    }
    EXPECT_THROW(group->ValidateToggleIsInGroup(nullptr), std::invalid_argument);
    EXPECT_NO_THROW(group->ValidateToggleIsInGroup(toggles[0]));
}

TEST_F(TvToggleTest, OnVisualsFadeInRealTimeOrSwitchAtOnce) {
    EXPECT_FLOAT_EQ(Alpha(toggles[0]), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(toggles[1]), 0.0f);
    engine::Time::SetTimeScale(0.0f);  // the fade ignores the game's time scale
    Click(At(1));
    // After 0.04 s the mark is partly faded in; five more frames, 0.14 s in total, complete both
    // fades.
    RunFrames(2, 0.02);
    EXPECT_GT(Alpha(toggles[1]), 0.0f);
    EXPECT_LT(Alpha(toggles[1]), 1.0f);
    RunFrames(5, 0.02);
    EXPECT_FLOAT_EQ(Alpha(toggles[1]), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(toggles[0]), 0.0f);

    toggles[2]->toggleTransition = TvToggle::ToggleTransition::None;
    toggles[2]->SetIsOn(true);
    EXPECT_FLOAT_EQ(Alpha(toggles[2]), 1.0f) << "None shows the change at once";
    // The scale is set through a static call, so it is put back here. A failed EXPECT above does
    // not skip this line.
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace
}  // namespace ui_test
