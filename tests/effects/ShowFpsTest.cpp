// The frame-rate readout measured on the runtime's manual clock and drawn by the real overlay pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/ShowFps.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Gui.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

// Captures what ShowFps draws by putting a recording function in place of the GUI's text drawer,
// so that text, colour, size and position can be checked as plain records. SetUp installs a
// platform with known device values and TearDown puts the old one back. The tests drive the clock
// through RunHalfSecondAt30Frames, which closes one measurement and leaves just the last frame's
// records in drawn. The override text in ShowFps::str is static and outlives a test unless
// cleared.
struct DrawnText {
    engine::Rect rect;
    std::string text;
    engine::Color color;
    int fontSize;
};

class ShowFpsTest : public engine::test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        engine::Platform platform = engine::Platform::Current();
        // Kept before the device values are changed, for TearDown to restore.
        saved = platform;
        platform.device.systemMemoryMB = 3712;
        platform.device.processorCount = 8;
        platform.device.processorType = "TestCore";
        engine::Platform::SetCurrent(platform);
        // The function holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        engine::Gui::SetTextDrawer([this](const engine::CameraView&, const engine::Rect& rect,
                                          const std::string& text, const engine::Color& color, int size,
                                          bool) {
            drawn.push_back({rect, text, color, size});
        });
        engine::Node::Create("Camera")->AddComponent<engine::Camera>();
        fps = engine::Node::Create("Fps")->AddComponent<ShowFps>();
    }
    void TearDown() override {
        ShowFps::str.clear();
        engine::Gui::SetTextDrawer(nullptr);
        engine::Platform::SetCurrent(saved);
        RenderFixture::TearDown();
    }
    // The start frame at real time 0, then 29 more frames ending at 0.52 s: the first frame past
    // the half-second interval closes the measurement with 30 frames.
    void RunHalfSecondAt30Frames() {
        engine::Runtime::Step(0.0);
        for (int i = 0; i < 28; ++i) {
            engine::Runtime::Step(1.0 / 64.0);  // exact in binary: 28 frames end at 0.4375 s
        }
        // Drops the records of the first 29 frames. The last step, 0.52 - 0.4375 = 0.0825 s, then
        // leaves one frame's text.
        drawn.clear();
        engine::Runtime::Step(0.52 - 28.0 / 64.0);
    }

    engine::Platform saved;
    std::vector<DrawnText> drawn;
    ShowFps* fps = nullptr;
};

TEST_F(ShowFpsTest, ThirtyFramesInAHalfSecondEndingAt052ShowTheRate) {
    RunHalfSecondAt30Frames();
    // The count is divided by the time that really passed: 30 / 0.52 = 57.69. Dividing by the
    // nominal half second would give 60.
    EXPECT_NEAR(fps->f_Fps, 30.0f / 0.52f, 1e-3f);
    EXPECT_EQ(fps->i_Frames, 0);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].text, "FPS:57.69");
    EXPECT_EQ(drawn[1].text, "mem:3712 pro:8");
    EXPECT_EQ(drawn[2].text, "cpu:TestCore");
    const int height = engine::test::RenderFixture::kSize;
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].color, engine::Color(1, 0, 0, 1));
        EXPECT_EQ(drawn[i].fontSize, 20);
        // Top-left layout (y down, 50 px apart) arrives at the drawer with the origin bottom-left.
        EXPECT_FLOAT_EQ(drawn[i].rect.x, 0.0f);
        EXPECT_FLOAT_EQ(drawn[i].rect.width, 400.0f);
        // The sum is the top edge measured from the bottom of the screen: the full height for the
        // first line, then 50 and 100 pixels lower.
        EXPECT_FLOAT_EQ(drawn[i].rect.y + drawn[i].rect.height, static_cast<float>(height) - 50.0f * i);
    }
}

TEST_F(ShowFpsTest, TheSharedTextReplacesTheRateOnEveryInstanceUntilCleared) {
    engine::Node::Create("Second")->AddComponent<ShowFps>();
    RunHalfSecondAt30Frames();
    ShowFps::str = "PAUSE";
    drawn.clear();
    // Two steps of 0.01 s stay far below the half-second interval, so no new measurement replaces
    // 57.69 while the shared text is shown.
    engine::Runtime::Step(0.01);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0].text, "FPS:PAUSE");
    // Three lines are drawn per instance, so record 3 is the second instance's rate line.
    EXPECT_EQ(drawn[3].text, "FPS:PAUSE");
    ShowFps::str.clear();
    drawn.clear();
    engine::Runtime::Step(0.01);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0].text, "FPS:57.69");
}

TEST_F(ShowFpsTest, ScaledGameTimeDoesNotChangeTheMeasurement) {
    // At a quarter of the speed, game time would reach just 0.13 s and close no measurement, so
    // the rate must come from real time.
    engine::Time::SetTimeScale(0.25f);
    RunHalfSecondAt30Frames();
    EXPECT_EQ(fps->Lines()[0], "FPS:57.69");
}

}  // namespace
