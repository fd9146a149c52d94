#include "engine/core/Log.h"
#include "engine/ui/ExecuteEvents.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Destroyer : public Behaviour, public IPointerDownHandler {
    ENGINE_COMPONENT(Destroyer)
  public:
    void OnPointerDown(PointerEventData&) override { Object::DestroyImmediate(node()); }
};

// Two boxes side by side, A at (0,0)-(100,100) and B at (200,0)-(300,100), each with a spy.
class PointerEventsTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        a = MakeBox(canvasNode, "A", {0, 0}, {100, 100});
        b = MakeBox(canvasNode, "B", {200, 0}, {300, 100});
        spyA = a->node()->AddComponent<PointerSpy>(&log, "A");
        spyB = b->node()->AddComponent<PointerSpy>(&log, "B");
        Input::SimulateMouseMove({500, 500});
        Step();
        log.clear();
    }

    Image* a = nullptr;
    Image* b = nullptr;
    PointerSpy* spyA = nullptr;
    PointerSpy* spyB = nullptr;
};

TEST_F(PointerEventsTest, PressAndReleaseOnOneNodeClicks) {
    Input::SimulateMouseDown(0, {50, 50});
    Step();
    // A press is handled before the move that brought the pointer there.
    EXPECT_THAT(log, ElementsAre("A:Down", "A:InitDrag", "A:Enter"));
    log.clear();
    Input::SimulateMouseUp(0, {50, 50});
    Step();
    EXPECT_THAT(log, ElementsAre("A:Up", "A:Click"));
    EXPECT_EQ(spyA->lastClickCount, 1);
}

TEST_F(PointerEventsTest, ReleaseOverAnotherNodeIsNoClick) {
    Input::SimulateMouseDown(0, {50, 50});
    Step();
    Input::SimulateMouseMove({250, 50});  // moving also drags (A is its own drag handler)
    Step();
    log.clear();
    Input::SimulateMouseUp(0, {250, 50});
    Step();
    EXPECT_THAT(log, ElementsAre("A:Up", "A:EndDrag"));  // the pressed node hears the release, no click
}

TEST_F(PointerEventsTest, ClickWithoutDragHandlerUpGoesToPressedNodeOnly) {
    // Plain click handlers: the release elsewhere still tells the pressed node, but no click.
    Image* c = MakeBox(canvasNode, "C", {0, 200}, {100, 300});
    Image* d = MakeBox(canvasNode, "D", {200, 200}, {300, 300});
    c->node()->AddComponent<ClickSpy>(&log, "C");
    d->node()->AddComponent<ClickSpy>(&log, "D");
    Input::SimulateMouseDown(0, {50, 250});
    Step();
    Input::SimulateMouseMove({250, 250});
    Step();
    Input::SimulateMouseUp(0, {250, 250});
    Step();
    EXPECT_THAT(log, ElementsAre("C:Down", "C:Up"));
    log.clear();
    Click({250, 250});
    EXPECT_THAT(log, ElementsAre("D:Down", "D:Up", "D:Click"));
}

TEST_F(PointerEventsTest, DragBeginsPastTheThresholdAndEndsAtRelease) {
    eventSystem->pixelDragThreshold = 10;
    Input::SimulateMouseDown(0, {50, 50});
    Step();
    log.clear();
    Input::SimulateMouseMove({55, 52});  // 5.4 px: not yet
    Step();
    EXPECT_THAT(log, IsEmpty());
    Input::SimulateMouseMove({58, 56});  // exactly 10 px from the press
    Step();
    EXPECT_THAT(log, ElementsAre("A:BeginDrag", "A:Drag"));
    log.clear();
    Input::SimulateMouseMove({70, 60});
    Step();
    Step();  // no movement: no drag event
    EXPECT_THAT(log, ElementsAre("A:Drag"));
    EXPECT_EQ(spyA->lastDragPosition, glm::vec2(70, 60));
    log.clear();
    Input::SimulateMouseUp(0, {70, 60});
    Step();
    // A node that takes its own drag still clicks when released over itself (handlers that care
    // look at eventData.dragging); a drag taken by another node cancels the click instead.
    EXPECT_THAT(log, ElementsAre("A:Up", "A:Click", "A:EndDrag"));
}

TEST_F(PointerEventsTest, DragTakenByAParentSendsUpAndCancelsTheClick) {
    // C only clicks; its parent P drags (a scroll view with a button in it).
    Image* p = MakeBox(canvasNode, "P", {0, 200}, {400, 400});
    p->node()->AddComponent<PointerSpy>(&log, "P");
    MakeBox(p->node(), "C", {0, 0}, {100, 100})->node()->AddComponent<ClickSpy>(&log, "C");
    Input::SimulateMouseDown(0, {50, 250});
    Step();
    Input::SimulateMouseMove({50, 280});
    Step();
    Input::SimulateMouseUp(0, {50, 280});
    Step();
    EXPECT_THAT(log,
                ElementsAre("C:Down", "P:InitDrag", "P:Enter", "P:BeginDrag", "C:Up", "P:Drag", "P:EndDrag"));
}

TEST_F(PointerEventsTest, EnterAndExitFollowThePointerAlongTheTree) {
    Image* inner = MakeBox(a->node(), "inner", {10, 10}, {40, 40});
    inner->node()->AddComponent<PointerSpy>(&log, "inner");
    Input::SimulateMouseMove({50, 50});
    Step();
    EXPECT_THAT(log, ElementsAre("A:Enter"));
    log.clear();
    Input::SimulateMouseMove({20, 20});  // into the child: A stays entered
    Step();
    EXPECT_THAT(log, ElementsAre("inner:Enter"));
    log.clear();
    Input::SimulateMouseMove({250, 50});  // to the sibling: both leave, innermost first
    Step();
    EXPECT_THAT(log, ElementsAre("inner:Exit", "A:Exit", "B:Enter"));
    log.clear();
    Input::SimulateMouseMove({500, 500});
    Step();
    EXPECT_THAT(log, ElementsAre("B:Exit"));
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
}

TEST_F(PointerEventsTest, ScrollGoesToTheNodeUnderThePointer) {
    Input::SimulateMouseMove({250, 50});
    Step();
    log.clear();
    Input::SimulateScroll({0, -3});
    Step();
    EXPECT_THAT(log, ElementsAre("B:Scroll"));
    EXPECT_EQ(spyB->lastScroll, glm::vec2(0, -3));
    log.clear();
    Step();  // the wheel is one frame's
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(PointerEventsTest, EventsGoToTheNearestHandlerUpTheTree) {
    // A plain child image with no handlers of its own: the events bubble to A.
    MakeBox(a->node(), "plain", {10, 10}, {40, 40});
    Click({20, 20});
    EXPECT_THAT(log, ElementsAre("A:Down", "A:InitDrag", "A:Enter", "A:Up", "A:Click"));
    PointerEventData data(eventSystem);
    Node* plain = a->transform()->Find("plain")->node();
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(plain, data, EventKind::PointerClick), a->node());
    EXPECT_EQ(ExecuteEvents::GetEventHandler(plain, EventKind::Select), nullptr);
}

TEST_F(PointerEventsTest, SecondQuickClickCountsTwo) {
    Click({50, 50});
    Click({50, 50});
    EXPECT_EQ(spyA->lastClickCount, 2);
    StepFrames(30);  // half a second
    Click({50, 50});
    EXPECT_EQ(spyA->lastClickCount, 1);
}

TEST_F(PointerEventsTest, TouchesPressAndReleaseLikeTheMouse) {
    Input::SimulateTouchBegin(3, {250, 50});
    Step();
    EXPECT_THAT(log, ElementsAre("B:Enter", "B:Down", "B:InitDrag"));
    log.clear();
    Input::SimulateTouchEnd(3, {250, 50});
    Step();
    EXPECT_THAT(log, ElementsAre("B:Up", "B:Click", "B:Exit"));  // a lifted finger leaves
}

TEST_F(PointerEventsTest, OtherMouseButtonsReachHandlersToo) {
    // Handlers hear every button; controls filter (Button, Toggle). The left pointer's move is
    // handled before the right button's press.
    Input::SimulateMouseDown(1, {50, 50});
    Step();
    Input::SimulateMouseUp(1, {50, 50});
    Step();
    EXPECT_THAT(log, ElementsAre("A:Enter", "A:Down", "A:InitDrag", "A:Up", "A:Click"));
}

TEST_F(PointerEventsTest, HandlerDestroyingItsNodeStopsDeliveryCleanly) {
    a->node()->AddComponent<Destroyer>();
    Input::SimulateMouseDown(0, {50, 50});
    Step();
    Input::SimulateMouseUp(0, {50, 50});
    Step();
    // The spy sits before the destroyer on the node: it heard the down; nothing after.
    EXPECT_THAT(log, ElementsAre("A:Down"));
}

TEST_F(PointerEventsTest, WrongEventDataIsRefused) {
    ScopedLogCapture capture;
    BaseEventData plain(eventSystem);
    EXPECT_FALSE(ExecuteEvents::Execute(a->node(), plain, EventKind::PointerClick));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "needs pointer event data"));
    EXPECT_THAT(log, IsEmpty());
}

}  // namespace
}  // namespace engine::test
