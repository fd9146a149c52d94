// The toggles and the guide as scripts use them, through the real interpreter and script API.
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "tests/luabridge/api/ScriptApiFixture.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/TvGuideHelper.h"
#include "ui/TvToggle.h"
#include "ui/TvToggleGroup.h"

#include <gtest/gtest.h>

namespace ui_test {
namespace {

// Publishes two toggles of one group to Lua as the globals a and b, then runs script text against
// them. Each outcome is checked from both sides: by Lua expressions and on the C++ components that
// the fixture keeps in toggles.
class ToggleGuideLuaTest : public api_test::ScriptApiFixture {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        scene = WidgetScene::Build();
        group = scene.canvas->AddComponent<TvToggleGroup>();
        for (const char* name : {"a", "b"}) {
            auto* toggle = scene.Widget(name, {200, 300})->AddComponent<TvToggle>();
            toggle->SetGroup(group);
            toggles.push_back(toggle);
        }
        SetGlobal("a", toggles[0]);
        SetGlobal("b", toggles[1]);
        RunFrames(1);
    }

    WidgetScene scene;
    TvToggleGroup* group = nullptr;
    std::vector<TvToggle*> toggles;
};

TEST_F(ToggleGuideLuaTest, ScriptsListenToTvToggleAndShareItsListeners) {
    Run(R"lua(
        heard = {}
        a.onValueChanged:AddListener(function(on) heard[#heard + 1] = "a " .. tostring(on) end)
        b.onValueChanged = a.onValueChanged
        a.isOn = true
        b.isOn = true
        a.isOn = false
    )lua");
    // Switching b on makes the group switch a off first, hence "a false" before b's own report
    // through the shared function. The last assignment finds a already off, so it adds no fourth
    // entry.
    EXPECT_EQ(String("table.concat(heard, ',')"), "a true,a false,a true")
        << "b reports through a's listeners";
    EXPECT_TRUE(Bool("b.isOn and not a.isOn and b.group ~= nil"));
    // Assigning the event shares one listener list: b counts the single function added through a,
    // not a copy beside its own.
    EXPECT_EQ(toggles[1]->onValueChanged.listenerCount(), 1);
    Run("a.toggleTransition = ToggleTransition.None");
    EXPECT_EQ(toggles[0]->toggleTransition, TvToggle::ToggleTransition::None);
    EXPECT_TRUE(Bool("b.toggleTransition == ToggleTransition.Fade"));
}

TEST_F(ToggleGuideLuaTest, ATutorialScriptPressesForThePlayer) {
    engine::Node* button = scene.Widget("Go", {500, 300});
    button->AddComponent<engine::Button>();
    SetGlobal("root", scene.canvas->transform());
    Run(R"lua(
        pressed = 0
        LuaHelper.AddClick(root, "Go", function() pressed = pressed + 1 end)
        guide = root.node:AddComponent("TvGuideHelper")
        guide.guideRoot = root
        guide:tryClick("Go")
        guide:tryClick("b")
        at = guide:getUiPosition("Go", root)
    )lua");
    EXPECT_EQ(Number("pressed"), 1.0);
    EXPECT_TRUE(toggles[1]->isOn());
    // Go is placed at (500, 300) and the pivot is at (400, 300), which leaves (100, 0).
    EXPECT_TRUE(Bool("at.x == 100 and at.y == 0")) << "the canvas's pivot is the screen's centre";
    // A lookup that fails reaches the script as nil, so scripts can test for it without catching
    // an error.
    EXPECT_TRUE(Bool("guide:uiExists('Go') and guide:findUi('nobody') == nil"));
}

}  // namespace
}  // namespace ui_test
