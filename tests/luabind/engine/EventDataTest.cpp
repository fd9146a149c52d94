// Pointer events reaching script handlers: a real drag through the event system, delivered to a
// delegate field as a PointerEventData the script reads.
#include <gtest/gtest.h>

#include "engine/core/Delegate.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "luabind/engine/EngineBinding.h"
#include "tests/luabind/engine/EngineApiFixture.h"

namespace engine_api_test {
namespace {

using PointerDelegate = engine::Delegate<void(engine::Node*, engine::PointerEventData&)>;

// The shape of the kit's pointer listener: drag events handed to a script delegate.
class DragRelay : public engine::Behaviour, public engine::IBeginDragHandler, public engine::IDragHandler {
    // Gives scripts a drag target without a handler of their own: each engine callback is
    // forwarded, or not, by the C++ methods below.
    ENGINE_COMPONENT(DragRelay)

  public:
    // Left empty so that the start of a drag adds nothing to the script's list; the count of two
    // drags below rests on OnDrag being the one forwarder.
    void OnBeginDrag(engine::PointerEventData&) override {}
    // Passes the event by reference, so a script's Use() acts on the engine's own event, and adds
    // the relay's node as the first argument.
    void OnDrag(engine::PointerEventData& eventData) override { onDrag(node(), eventData); }
    PointerDelegate onDrag;
};

// Builds the smallest scene a pointer can hit: a canvas with a raycaster, an event system, and a
// Target node carrying an image and the relay.
class PointerEvents : public EngineApiFixture {
  protected:
    void SetUp() override {
        EngineApiFixture::SetUp();
        // The signature must be the same as that of PointerDelegate, the type of the onDrag field
        // bound next.
        luabind::BindDelegate<void(engine::Node*, engine::PointerEventData&)>(*registry,
                                                                              "VoidPointerDelegate");
        luabind::ComponentClass<DragRelay>(*registry, "DragRelay")
            .Base<engine::Behaviour>()
            .Field("onDrag", &DragRelay::onDrag);

        engine::Node* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        // The first move in the drag test, (20, 10), is about 22 pixels long, well past 5, so
        // dragging begins with that move.
        engine::Node::Create("EventSystem")->AddComponent<engine::EventSystem>()->pixelDragThreshold = 5;
        target = engine::Node::Create("Target");
        auto* rect = target->AddComponent<engine::RectTransform>();
        target->transform()->SetParent(canvas->transform(), false);
        // The rectangle has to lie under the press point (400, 300), since the test expects the
        // press raycast to hit Target.
        rect->SetSizeDelta({200, 200});
        target->AddComponent<engine::Image>();
        relay = target->AddComponent<DragRelay>();
        // One frame passes before any input, so the tests begin with a scene that has already been
        // stepped.
        engine::Runtime::Step(1.0 / 60.0);
    }

    engine::Node* target = nullptr;
    DragRelay* relay = nullptr;
};

// Each input change gets its own frame: the press gives no drag, the two moves give one drag each,
// and the release gives none.
TEST_F(PointerEvents, ALuaDragHandlerReceivesTheEventsDelta) {
    Run(R"(
        drags = {}
        local relay = Node.Find("Target"):GetComponent("DragRelay")
        relay.onDrag = relay.onDrag + function(go, eventData)
            drags[#drags + 1] = { go = go.name, dx = eventData.delta.x, dy = eventData.delta.y,
                                  x = eventData.position.x, press = eventData.pressPosition.x,
                                  button = eventData.button, dragged = eventData.pointerDrag.name,
                                  hit = eventData.pointerPressRaycast.gameObject.name }
            eventData:Use()
            kept = eventData
        end
    )");
    const glm::vec2 centre(400, 300);
    engine::Input::SimulateMouseDown(0, centre);
    engine::Runtime::Step(1.0 / 60.0);
    engine::Input::SimulateMouseMove(centre + glm::vec2(20, 10));
    engine::Runtime::Step(1.0 / 60.0);
    // Positions are absolute while delta is counted from the previous frame: (425, 304) minus
    // (420, 310) gives (5, -6). The press position stays at 400.
    engine::Input::SimulateMouseMove(centre + glm::vec2(25, 4));
    engine::Runtime::Step(1.0 / 60.0);
    engine::Input::SimulateMouseUp(0, centre + glm::vec2(25, 4));
    engine::Runtime::Step(1.0 / 60.0);

    // Stops the test here on a wrong count, because the checks below index drags[1] and drags[2].
    ASSERT_EQ(Number("#drags"), 2);
    EXPECT_EQ(String("drags[1].go"), "Target");
    EXPECT_EQ(Number("drags[1].dx"), 20);
    EXPECT_EQ(Number("drags[1].dy"), 10);
    EXPECT_EQ(Number("drags[2].dx"), 5);
    EXPECT_EQ(Number("drags[2].dy"), -6);
    EXPECT_EQ(Number("drags[2].x"), 425);
    EXPECT_EQ(Number("drags[2].press"), 400);
    EXPECT_EQ(Number("drags[2].button"), 0);
    EXPECT_EQ(String("drags[2].dragged"), "Target");
    EXPECT_EQ(String("drags[2].hit"), "Target");
    // The handler overwrites kept on each call, so it holds the second drag, whose delta.x is 5.
    EXPECT_TRUE(Bool("kept.used and kept.delta.x == 5")) << "a handler's event stays readable after the call";
}

// No input is simulated here: the script builds the event, fills its fields and calls the delegate
// like a function. Nobody calls Use(), so the handler reads used as false.
TEST_F(PointerEvents, ScriptsBuildEventsAndFireHandlersByHand) {
    Run(R"(
        seen = nil
        local relay = Node.Find("Target"):GetComponent("DragRelay")
        relay.onDrag = function(go, e) seen = e.delta.y .. ":" .. tostring(e.used) .. ":" .. e.clickCount end
        local e = PointerEventData.New(EventSystem.current)
        e.delta = Vector2.New(0, -7)
        e.clickCount = 2
        e.button = PointerEventDataInputButton.Right
        relay.onDrag(relay.gameObject, e)
        right = e.button
    )");
    EXPECT_EQ(String("seen"), "-7:false:2");
    // The enum value Right reads back from the event as the plain number 1.
    EXPECT_EQ(Number("right"), 1);
    EXPECT_FALSE(Bool("PointerEventData.New().used"));
    EXPECT_TRUE(Bool("BaseEventData.New().selectedObject == nil"));
}

}  // namespace
}  // namespace engine_api_test
