/*
 * Feeds simulated keys, pointer events, touches, axes and sensors into the input system and reads
 * them back as game code would. Simulated events are queued and take effect when the next frame is
 * stepped, so each test alternates between simulating and stepping. Key and button edges hold for
 * a single frame, while held states last until the release. Input state is shared and static, and
 * the last test checks that a runtime reset clears it.
 */
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class InputTest : public EngineFixture {};

// Samples the key flags in Update, as game code does.
class KeyProbe : public Behaviour {
    ENGINE_COMPONENT(KeyProbe)

  public:
    // One entry per frame, with a fixed place for each flag: D for down, H for held, U for up, and
    // a dash where the flag is false. "DH-" is the frame of a press.
    std::vector<std::string> frames;
    void Update() override {
        std::string s;
        s += Input::GetKeyDown(KeyCode::Space) ? "D" : "-";
        s += Input::GetKey(KeyCode::Space) ? "H" : "-";
        s += Input::GetKeyUp(KeyCode::Space) ? "U" : "-";
        frames.push_back(s);
    }
};

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
    auto* probe = Node::Create("probe")->AddComponent<KeyProbe>();
    Input::SimulateKeyDown(KeyCode::Space);
    Step();
    Step();
    Input::SimulateKeyUp(KeyCode::Space);
    Step();
    Step();
    Input::SimulateKeyDown(KeyCode::Space);  // pressed and released within one frame
    Input::SimulateKeyUp(KeyCode::Space);
    Step();
    Step();
    // The fifth entry is the quick tap: both edges show in the same frame although the key is no
    // longer held by then, so a short press is not lost. The sixth shows both edges gone again.
    EXPECT_THAT(probe->frames, ElementsAre("DH-", "-H-", "--U", "---", "D-U", "---"));
    Input::SimulateKeyDown(KeyCode::Space);
    Input::SimulateKeyDown(KeyCode::Space);  // a repeat press while held is no new "down"
    Step();
    Input::SimulateKeyDown(KeyCode::Space);
    Step();
    // The key has been held since the previous frame, so another press sets no new down edge.
    EXPECT_EQ(probe->frames.back(), "-H-");
}

TEST_F(InputTest, KeysByNameAndUnknownNamesReportOnce) {
    ScopedLogCapture capture;
    Input::SimulateKeyDown(KeyCode::LeftShift);
    Input::SimulateKeyDown(KeyCode::A);
    Step();
    EXPECT_TRUE(Input::GetKey("left shift"));
    EXPECT_TRUE(Input::GetKeyDown("a"));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FALSE(Input::GetKey("nosuchkey"));
    EXPECT_FALSE(Input::GetKeyDown("nosuchkey"));
    // Two different queries used the unknown name, but it is reported a single time, which keeps a
    // check made each frame from filling the log.
    EXPECT_EQ(capture->Count("'nosuchkey' is not set up"), 1u);
    EXPECT_EQ(KeyCodeFromName("[5]"), KeyCode::Keypad5);
    EXPECT_EQ(KeyCodeName(KeyCode::F12), "f12");
}

TEST_F(InputTest, ScheduledPointerEventsApplyAtTheStartOfTheirFrame) {
    std::vector<std::string> seen;
    // The hook runs before Update in each frame and notes the frame number, the button flags and
    // the pointer's x, so an event applied too late would show up in the wrong entry.
    Runtime::AddFrameHook(FramePoint::BeforeUpdate, [&seen] {
        seen.push_back(std::to_string(Time::frameCount()) + (Input::GetMouseButtonDown(0) ? " down" : "") +
                       (Input::GetMouseButton(0) ? " held" : "") + (Input::GetMouseButtonUp(0) ? " up" : "") +
                       " x=" + std::to_string(static_cast<int>(Input::mousePosition().x)));
    });
    InputEvent press;
    press.kind = InputEvent::Kind::MouseDown;
    press.position = {10, 20};
    // A button event moves the pointer only if it says it carries a position. The release below
    // sets none, so x stays at 30 from the move.
    press.hasPosition = true;
    InputEvent move;
    move.kind = InputEvent::Kind::MouseMove;
    move.position = {30, 20};
    InputEvent release;
    release.kind = InputEvent::Kind::MouseUp;
    // The first argument is the frame number: nothing is due in frame 1, which therefore shows the
    // pointer at 0 with no button.
    Input::Schedule(2, press);
    Input::Schedule(3, move);
    Input::Schedule(4, release);
    StepFrames(4);
    EXPECT_THAT(seen, ElementsAre("1 x=0", "2 down held x=10", "3 held x=30", "4 up x=30"));
    EXPECT_EQ(Input::pendingEventCount(), 0);
    // The pointer last moved in frame 3, so the movement axis is back to zero in frame 4.
    EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 0.0f, 1e-6f);
}

TEST_F(InputTest, TouchesGoThroughTheirPhases) {
    Input::SimulateTouchBegin(7, {100, 100});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Step();
    // A frame without a new event turns a touch that has begun into a stationary one.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::SimulateTouchMove(7, {110, 95});
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the previous position: 110 - 100 = 10 and 95 - 100 = -5.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, -5));
    Input::SimulateTouchEnd(7, {110, 95});
    Step();
    // An ended touch is still reported for this one frame, so that game code can react to it, and
    // drops out of the count on the next.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(3).fingerId, 0);  // out of range reads a default touch
}

TEST_F(InputTest, AxesFromKeysOrSetExplicitly) {
    Input::SimulateKeyDown(KeyCode::RightArrow);
    Input::SimulateKeyDown(KeyCode::S);
    Step();
    // The held keys give full deflection: the right arrow is +1 on the horizontal axis and S is -1
    // on the vertical one.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
    Input::SimulateAxis("Horizontal", -0.25f);
    Input::SimulateAxis("Throttle", 0.5f);
    Step();
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.25f);  // explicit values win and stay
    Step();
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.5f);
    Input::ResetInputAxes();
    // The reset drops the explicit value but not the held key, so the axis falls back to the right
    // arrow's 1.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
}

TEST_F(InputTest, SensorsReadWhatWasWrittenAndResetClearsEverything) {
    Input::gyro().enabled = true;
    Input::gyro().rotationRate = {0.1f, 0.2f, 0.3f};
    Input::SetAcceleration({0, -1, 0});
    // No frame is stepped before the reset, so this press is still waiting. The step after the
    // reset shows that it was dropped and does not arrive late.
    Input::SimulateKeyDown(KeyCode::Escape);
    EXPECT_TRUE(Input::gyro().enabled);
    EXPECT_EQ(Input::acceleration(), glm::vec3(0, -1, 0));
    Runtime::Reset();
    EXPECT_FALSE(Input::gyro().enabled);
    EXPECT_EQ(Input::pendingEventCount(), 0);
    Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

}  // namespace
}  // namespace engine::test
