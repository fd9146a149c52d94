// UIEventListener on an invisible hit area, driven through the simulated mouse and the event
// system; scripts' handler lists through the real interpreter.
#include "engine/render/Camera.h"
#include "engine/ui/EventData.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/luabridge/api/ScriptApiFixture.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/TvEmpty4Raycast.h"
#include "ui/UIEventListener.h"

#include <gtest/gtest.h>

namespace ui_test {
namespace {

// Sends simulated mouse input and direct calls to a UIEventListener and checks which handlers
// fire, in what order and with which node. SetUp builds a scene with one widget, gives it an
// invisible raycast target and a listener, and runs a frame before any input. RecordAll fills the
// handler fields with lambdas that append to the shared log, which is compared as one joined
// string. The later fixtures put a listened row inside a scroll view and run handler lists from
// Lua.
class UIEventListenerTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = WidgetScene::Build();
        area = scene.Widget("area", {400, 300});
        hitArea = area->AddComponent<TvEmpty4Raycast>();
        listener = UIEventListener::Get(area);
        RunFrames(1);
    }

    // Every handler field records its name and the node it was given.
    void RecordAll() {
        using Pointer = engine::PointerEventData;
        using Base = engine::BaseEventData;
        // Builds one handler per event name. The name is captured as a bare pointer, which holds
        // because the callers pass string literals; the fixture is captured by `this`, so the
        // handlers must not fire after it is gone.
        const auto pointer = [this](const char* what) {
            return
                [this, what](engine::Node* go, Pointer&) { log.Add(std::string(what) + "@" + go->name()); };
        };
        listener->onClick = pointer("click");
        listener->onDown = pointer("down");
        listener->onUp = pointer("up");
        listener->onEnter = pointer("enter");
        listener->onExit = pointer("exit");
        listener->onScroll = pointer("scroll");
        listener->onBeginDrag = pointer("beginDrag");
        listener->onDrag = pointer("drag");
        listener->onEndDrag = pointer("endDrag");
        // Select and cancel carry the base event type, so the pointer helper does not fit them.
        listener->onSelect = [this](engine::Node* go, Base&) { log.Add("select@" + go->name()); };
        listener->onCancel = [this](engine::Node* go, Base&) { log.Add("cancel@" + go->name()); };
    }

    WidgetScene scene;
    engine::Node* area = nullptr;
    TvEmpty4Raycast* hitArea = nullptr;
    UIEventListener* listener = nullptr;
    CallLog log;
};

TEST_F(UIEventListenerTest, GetAddsOneListenerAndReturnsItAgain) {
    // SetUp has already called Get once, so this is the second call: it must find that component,
    // not add another.
    EXPECT_EQ(UIEventListener::Get(area), listener);
    EXPECT_EQ(area->GetComponents<UIEventListener>().size(), 1u);
    EXPECT_EQ(UIEventListener::Get(nullptr), nullptr);
}

TEST_F(UIEventListenerTest, AnInvisibleAreaDrawsNothingAndTakesClicksAnywhereInItsRect) {
    // An opaque red rules out transparency as the reason why the mesh below is empty.
    hitArea->SetColor(engine::Color(1, 0, 0, 1));
    hitArea->Rebuild(engine::CanvasUpdate::PreRender);
    std::vector<engine::UIVertex> drawn;
    hitArea->BuildScreenMesh(drawn);
    EXPECT_TRUE(drawn.empty());

    RecordAll();
    Click({355, 275}, 1);  // a corner of the rect, with the right button: no filtering
    EXPECT_EQ(log.Joined(), "enter@area,down@area,up@area,click@area");
    log.calls.clear();
    Click({500, 300});  // outside
    // The log was cleared, so this is the second click alone: the pointer leaves the area, and the
    // press and release outside reach no handler.
    EXPECT_EQ(log.Joined(), "exit@area");
}

TEST_F(UIEventListenerTest, AnEmptyFieldDropsItsEvent) {
    // No handler is set in this test. The mouse click covers the usual pointer events; the two
    // direct calls then reach click and cancel without going through input.
    engine::ScopedLogCapture capture;
    Click({400, 300});
    engine::PointerEventData data(engine::EventSystem::current());
    listener->OnPointerClick(data);
    engine::BaseEventData base(engine::EventSystem::current());
    listener->OnCancel(base);
    EXPECT_TRUE(capture->Messages(engine::LogLevel::Error).empty());
}

class ListenerInScrollViewTest : public engine::test::EngineFixture {};

TEST_F(ListenerInScrollViewTest, AListenedNodeTakesTheDragItself) {
    ScrollScene s = ScrollScene::Build({400, 500}, {400, 2000});
    // A row of the content's top, centred on the screen point (300, 450).
    engine::RectTransform* rect =
        ScrollScene::Rect(s.content->node(), "row", {0, 1}, {0, 1}, {0.5f, 0.5f}, {100, 60});
    // The row is 60 tall and centred 100 below the content's top, so it covers heights 370 to 430
    // of the 500 tall view. The drag from height 400 starts on it, the later one from height 50
    // does not.
    rect->SetAnchoredPosition({200, -100});
    rect->node()->AddComponent<TvEmpty4Raycast>();
    RunFrames(1);
    CallLog log;
    UIEventListener* listener = UIEventListener::Get(rect->node());
    listener->onBeginDrag = [&log](engine::Node* go, engine::PointerEventData&) {
        log.Add("beginDrag@" + go->name());
    };
    listener->onDrag = [&log](engine::Node* go, engine::PointerEventData&) { log.Add("drag@" + go->name()); };
    listener->onEndDrag = [&log](engine::Node* go, engine::PointerEventData&) {
        log.Add("endDrag@" + go->name());
    };
    const glm::vec2 start = BeginDrag(s.At(200, 400), {0, -1});
    DragTo(start, start + glm::vec2(0, -100), 2);
    Release(start + glm::vec2(0, -100));
    EXPECT_FLOAT_EQ(s.position().y, 0.0f) << "the scroll view did not move";
    // Searched for as a piece of the log, since the number of drag entries depends on how many
    // moves are sent.
    EXPECT_NE(log.Joined().find("beginDrag@row,drag@row"), std::string::npos) << log.Joined();
    EXPECT_NE(log.Joined().find("endDrag@row"), std::string::npos) << log.Joined();

    // A drag starting off the listened node still scrolls.
    const glm::vec2 other = BeginDrag(s.At(200, 50), {0, 1});
    DragTo(other, other + glm::vec2(0, 100), 2);
    // A lower bound is enough to show scrolling, without fixing how much of the 100 goes into
    // starting the drag.
    EXPECT_GT(s.position().y, 50.0f);
    Release(other + glm::vec2(0, 100));
}

class UIEventListenerLuaTest : public api_test::ScriptApiFixture {};

TEST_F(UIEventListenerLuaTest, ScriptsCombineHandlersAndFireThemByHand) {
    engine::Node* node = engine::Node::Create("button");
    SetGlobal("go", node);
    // Adding builds the list f, g, f; subtracting f takes out the last match and leaves f, g,
    // which is why the click logs f before g and the length is 2. OnPointerUp is called with an
    // empty list and must add nothing to the log.
    Run(R"lua(
        calls = {}
        local function tag(name) return function(go, data) calls[#calls + 1] = name .. "@" .. go.name end end
        f, g = tag("f"), tag("g")
        l = UIEventListener.Get(go)
        l.onClick = f
        l.onClick = l.onClick + g + f
        l.onClick = l.onClick - f
        l:OnPointerClick(PointerEventData.New(EventSystem.current))
        l.onSelect = VoidBaseDelegate.New(tag("select"))
        l:OnSelect(BaseEventData.New(EventSystem.current))
        l:OnPointerUp(PointerEventData.New(EventSystem.current))
    )lua");
    EXPECT_EQ(String("table.concat(calls, ',')"), "f@button,g@button,select@button");
    EXPECT_TRUE(Bool("UIEventListener.Get(go) == l and #l.onClick == 2 and #l.onUp == 0"));
    EXPECT_TRUE(Bool("UIEventListener.VoidPointerDelegate == VoidPointerDelegate"));
}

}  // namespace
}  // namespace ui_test
