/*
 * Drives buttons, toggles and a slider with simulated mouse input and checks the callbacks, tints,
 * fades and anchors that result. A test places boxes on the fixture's canvas, adds a control, then
 * either calls its setters or queues input and runs a Step before looking at the outcome. Button
 * and toggle listeners mostly write to the shared log and slider listeners to values, so the order
 * of callbacks is checked along with their number. The log has to be cleared between phases, or
 * entries from setup and earlier clicks would fail the next comparison.
 */
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ControlsTest : public UiFixture {};

// The first listener edits the list while it is being run. A removal counts at once, so "second"
// is skipped in the same click, while an addition waits, so "late" is missing from the first
// result. "third" shows that the removal doesn't cut the rest of the round short.
TEST_F(ControlsTest, ButtonClickRunsListenersInOrderAndChangesDuringInvokeTakeEffectAsDocumented) {
    Image* image = MakeBox(canvasNode, "button", {0, 0}, {100, 100});
    auto* button = image->node()->AddComponent<Button>();
    // Declared ahead of the listener that captures it by reference. The real id exists only once
    // the second listener is added, which must happen before the click.
    Button::ButtonClickedEvent::ListenerId second = 0;
    button->onClick().AddListener([&] {
        log.push_back("first");
        button->onClick().RemoveListener(second);                       // not called this time
        button->onClick().AddListener([&] { log.push_back("late"); });  // only from the next click
    });
    second = button->onClick().AddListener([&] { log.push_back("second"); });
    button->onClick().AddListener([&] { log.push_back("third"); });
    Click({50, 50});
    EXPECT_THAT(log, ElementsAre("first", "third"));
    log.clear();
    // This must also drop "late", which the first click added; otherwise the next click would log
    // it too.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener([&] { log.push_back("only"); });
    Click({50, 50});
    EXPECT_THAT(log, ElementsAre("only"));
}

TEST_F(ControlsTest, ButtonIgnoresOtherButtonsAndDoesNothingWhenNotInteractable) {
    Image* image = MakeBox(canvasNode, "button", {0, 0}, {100, 100});
    auto* button = image->node()->AddComponent<Button>();
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    // A full press and release over the box, so only the button index can explain the count
    // staying at zero.
    Input::SimulateMouseDown(1, {50, 50});
    Step();
    Input::SimulateMouseUp(1, {50, 50});
    Step();
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(false);
    Click({50, 50});
    EXPECT_EQ(clicks, 0);
    // The listener stayed attached all along: switching interactable off suspends clicks and
    // doesn't discard them for later, so the count goes to 1 and not 2.
    button->SetInteractable(true);
    Click({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ColourTintFollowsTheSelectionState) {
    Image* image = MakeBox(canvasNode, "button", {0, 0}, {100, 100});
    auto* button = image->node()->AddComponent<Button>();
    // Each state gets a colour of its own, so a failed comparison tells which state was shown
    // instead.
    ColorBlock colors;
    colors.pressedColor = Color(0.5f, 0.0f, 0.0f, 1.0f);
    colors.highlightedColor = Color(0.0f, 0.5f, 0.0f, 1.0f);
    colors.selectedColor = Color(0.0f, 0.0f, 0.5f, 1.0f);
    colors.disabledColor = Color(0.1f, 0.1f, 0.1f, 0.5f);
    // With no fade the renderer holds the full target colour as soon as the state changes. A
    // longer fade would leave the checks below reading a blend.
    colors.fadeDuration = 0.0f;
    button->SetColors(colors);
    CanvasRenderer* renderer = image->canvasRenderer();
    Input::SimulateMouseMove({50, 50});
    Step();
    EXPECT_EQ(renderer->GetColor(), colors.highlightedColor);
    Input::SimulateMouseDown(0, {50, 50});
    Step();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(renderer->GetColor(), colors.pressedColor);
    // Release and move share one step. At its end the pointer neither presses nor covers the
    // button, so the selection alone accounts for the tint.
    Input::SimulateMouseUp(0, {50, 50});
    Input::SimulateMouseMove({500, 500});
    Step();
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), button->node());  // a press selects
    EXPECT_EQ(renderer->GetColor(), colors.selectedColor);
    button->SetInteractable(false);  // also drops the selection
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(renderer->GetColor(), colors.disabledColor);
}

class ToggleTest : public ControlsTest {
  protected:
    // The order of calls keeps setup quiet: the state is set without notifying, and the listener
    // is added last, after joining the group. The box is 50 wide from x, so the toggle at x = 100
    // is clicked in its middle at (125, 25), clear of the 10 x 10 check mark in its corner. A null
    // group makes a toggle that stands alone.
    Toggle* MakeToggle(const std::string& name, float x, bool on, ToggleGroup* group) {
        Image* image = MakeBox(canvasNode, name, {x, 0}, {x + 50, 50});
        auto* toggle = image->node()->AddComponent<Toggle>();
        Image* check = MakeBox(image->node(), name + "check", {0, 0}, {10, 10});
        toggle->SetGraphic(check);
        toggle->SetIsOnWithoutNotify(on);
        toggle->SetGroup(group);
        // The name is captured by value, since the string passed in can be a temporary that is
        // gone when the listener runs.
        toggle->onValueChanged().AddListener(
            [this, name](bool v) { log.push_back(name + (v ? ":on" : ":off")); });
        return toggle;
    }
};

TEST_F(ToggleTest, GroupTurnsTheOthersOffFirstAndRefusesSwitchingTheLastOneOff) {
    auto* group = Node::Create("group")->AddComponent<ToggleGroup>();
    Toggle* t1 = MakeToggle("t1", 0, true, group);
    Toggle* t2 = MakeToggle("t2", 100, false, group);
    Toggle* t3 = MakeToggle("t3", 200, false, group);
    Step();
    log.clear();
    // The log order matters here: the old toggle reports off before the new one reports on, so a
    // listener doesn't hear of two being on.
    Click({125, 25});
    EXPECT_THAT(log, ElementsAre("t1:off", "t2:on"));
    log.clear();
    Click({125, 25});  // the one that is on: clicking it does nothing
    EXPECT_THAT(log, IsEmpty());
    EXPECT_TRUE(t2->isOn());
    // Setting the value from code follows the same group rule, and notifies the same way, as a
    // click.
    t3->SetIsOn(true);
    EXPECT_THAT(log, ElementsAre("t2:off", "t3:on"));
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(t3));
    log.clear();
    t3->SetIsOn(true);  // same value: no callback
    EXPECT_THAT(log, IsEmpty());
    // Clears the whole group even though allowSwitchOff is false, which stops a click from doing
    // so. The toggle that was on still reports the change.
    group->SetAllTogglesOff();
    EXPECT_THAT(log, ElementsAre("t3:off"));
    EXPECT_FALSE(group->allowSwitchOff());
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_FALSE(t1->isOn());
}

TEST_F(ToggleTest, AllowSwitchOffLetsTheLastOneGo) {
    auto* group = Node::Create("group")->AddComponent<ToggleGroup>();
    group->SetAllowSwitchOff(true);
    Toggle* t1 = MakeToggle("t1", 0, true, group);
    MakeToggle("t2", 100, false, group);
    Step();
    log.clear();
    // t1 is the only one on. Nothing takes its place, so the group ends with no toggle on.
    Click({25, 25});
    EXPECT_THAT(log, ElementsAre("t1:off"));
    EXPECT_FALSE(t1->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleTest, DisabledMembersLeaveTheGroupAndKeepTheirState) {
    auto* group = Node::Create("group")->AddComponent<ToggleGroup>();
    Toggle* t1 = MakeToggle("t1", 0, true, group);
    Toggle* t2 = MakeToggle("t2", 100, false, group);
    Step();
    t1->SetEnabled(false);
    EXPECT_THAT(group->toggles(), ElementsAre(t2));
    log.clear();
    // t1 is still on but outside the group, so only t2 reports and both are on until t1 comes
    // back.
    t2->SetIsOn(true);
    EXPECT_THAT(log, ElementsAre("t2:on"));
    EXPECT_TRUE(t1->isOn());  // not a member: untouched
    t1->SetEnabled(true);     // rejoins while on: the others go off
    EXPECT_FALSE(t2->isOn());
}

TEST_F(ToggleTest, TheGraphicFadesOverATenthOfASecondOrAtOnce) {
    Toggle* t = MakeToggle("t", 0, true, nullptr);
    Step();
    CanvasRenderer* check = t->graphic()->canvasRenderer();
    EXPECT_FLOAT_EQ(check->GetAlpha(), 1.0f);
    // The change only starts the fade, so alpha is still 1 before the next step. After 0.05 of the
    // 0.1 seconds it is 0.5, and after 0.1 it is 0. With scaled time it would stay at 1.
    t->SetIsOn(false);
    EXPECT_FLOAT_EQ(check->GetAlpha(), 1.0f);
    Time::SetTimeScale(0.0f);  // the fade runs on real time
    Step(0.05);
    EXPECT_NEAR(check->GetAlpha(), 0.5f, 1e-4f);
    Step(0.05);
    EXPECT_NEAR(check->GetAlpha(), 0.0f, 1e-4f);
    // Without a transition the alpha jumps straight to its target, with no Step in between.
    t->toggleTransition = Toggle::ToggleTransition::None;
    t->SetIsOn(true);
    EXPECT_FLOAT_EQ(check->GetAlpha(), 1.0f);
}

class SliderTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The slider spans (100,0)-(300,20); fill area and handle area fill it.
        RectTransform* root = MakeBox(canvasNode, "slider", {100, 0}, {300, 20})->rectTransform();
        slider = root->node()->AddComponent<Slider>();
        RectTransform* fillArea = MakeRect(root->node(), "fillArea", {0, 0}, {1, 1}, {0, 0});
        fill = MakeRect(fillArea->node(), "fill", {0, 0}, {1, 1}, {0, 0});
        RectTransform* handleArea = MakeRect(root->node(), "handleArea", {0, 0}, {1, 1}, {0, 0});
        // Both x anchors coincide and the width is a fixed 10, so the handle travels with its
        // anchors, whereas the fill stretches between its own.
        handle = MakeRect(handleArea->node(), "handle", {0, 0}, {0, 1}, {10, 0});
        handle->node()->AddComponent<Image>();
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        slider->onValueChanged().AddListener([this](float v) { values.push_back(v); });
    }

    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, ValueIsClampedRoundedAndReportedOnlyWhenItChanges) {
    slider->SetMinValue(0.0f);
    slider->SetMaxValue(10.0f);
    slider->SetValue(12.0f);
    slider->SetValue(15.0f);  // clamps to the same 10: no report
    slider->SetValue(-3.0f);
    slider->SetWholeNumbers(true);
    slider->SetValue(2.6f);
    slider->SetValue(3.4f);
    slider->SetValueWithoutNotify(7.0f);
    EXPECT_THAT(values, ElementsAre(10.0f, 0.0f, 3.0f));
    EXPECT_EQ(slider->value(), 7.0f);
    // 7 of 10 is 0.7. The silent setter skips the listeners but still moves the fill and the
    // handle.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.7f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.7f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.7f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.7f);
    slider->SetMaxValue(5.0f);  // the value follows the range
    EXPECT_EQ(slider->value(), 5.0f);
    // Reversed, the fill grows from the right, so its lower anchor is 1 minus the normalized
    // value: 0 at the maximum of 5, and 1 at value 0.
    slider->SetDirection(Slider::Direction::RightToLeft);
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.0f);
    slider->SetValue(0.0f);
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 1.0f);
}

// The slider is 200 wide from x = 100, so 150 gives 50 / 200 = 0.25 and 250 gives 0.75. 400 lies
// past the end and clamps to 1. The release adds no fourth report.
TEST_F(SliderTest, PressingAndDraggingSetTheValueFromThePointer) {
    Step();
    Input::SimulateMouseDown(0, {150, 10});  // a quarter along, off the handle (at 0)
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    Input::SimulateMouseMove({250, 10});  // no drag threshold for sliders
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    Input::SimulateMouseMove({400, 10});
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    Input::SimulateMouseUp(0, {400, 10});
    Step();
    EXPECT_EQ(values.size(), 3u);
}

}  // namespace
}  // namespace engine::test
