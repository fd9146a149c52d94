// The tweens as scripts use them, through the real interpreter and the real script API list:
// the package's Begin and finished delegates, the lookups by name, the game's tweens' members.
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace ui_test {
namespace {

// Runs script chunks that create and configure tweens, advances the engine frame by frame from
// C++, and then reads the results both from script globals and from the nodes. Names a chunk
// assigns without local stay available to the later Run, Bool, String and Number calls, which is
// how the tween and the recorded calls are reached again. The callbacks are script functions that
// fill a table while the frames run, so its order is the order in which the engine called them.
class TweenLuaTest : public api_test::ScriptApiFixture {
  protected:
    static void Frames(int count, double delta) {
        for (int i = 0; i < count; ++i) {
            engine::Runtime::Step(delta);
        }
    }
};

// Adding a, b and a, then subtracting a, must remove the last a: the log reads "a,b", not "b,a".
// The method is assigned as a string and compares equal to the enum value afterwards.
TEST_F(TweenLuaTest, ScriptsBeginATweenAndCombineItsFinishedCallbacks) {
    engine::Node* root = engine::Node::Create("root");
    engine::Node* box = engine::Node::Create("box");
    box->transform()->SetParent(root->transform(), false);
    SetGlobal("root", root->transform());
    Run(R"lua(
        calls = {}
        local box = root:Find("box").node
        tp = TweenPosition.Begin(box, 0.5, Vector3.New(4, 0, 0))
        tp.method = "EaseOut"
        local function a() calls[#calls + 1] = "a" end
        local function b() calls[#calls + 1] = "b:" .. tostring(UITweener.current == tp) end
        tp.onFinished = tp.onFinished + a + b + a
        tp.onFinished = tp.onFinished - a
        found = LuaHelper.GetChildTweenPosition(root, "box")
        anyTween = LuaHelper.GetChildUITweener(root, "box")
    )lua");
    EXPECT_TRUE(
        Bool("found == tp and anyTween == tp and tp.duration == 0.5 and tp.method == TweenMethod.EaseOut"));
    Frames(3, 0.25);
    EXPECT_EQ(String("table.concat(calls, ',')"), "a,b:true");
    EXPECT_EQ(box->transform()->localPosition().x, 4.0f);
    EXPECT_TRUE(Bool("not tp.enabled and tp.tweenFactor == 1 and tp.direction == TweenDirection.Forward"));
    // The same tween runs back to its start. The callbacks stay attached after the first finish,
    // so the pair is logged a second time.
    Run("tp:PlayReverse()");
    Frames(3, 0.25);
    EXPECT_EQ(box->transform()->localPosition().x, 0.0f);
    EXPECT_EQ(String("table.concat(calls, ',')"), "a,b:true,a,b:true");
}

TEST_F(TweenLuaTest, TheGameTweensReachTheirOwnAndTheBaseMembers) {
    engine::Node* panel = engine::Node::Create("panel");
    engine::Node* score = engine::Node::Create("score");
    score->transform()->SetParent(panel->transform(), false);
    auto* label = score->AddComponent<engine::Text>();
    SetGlobal("panel", panel->transform());
    Run(R"lua(
        local node = panel:Find("score").node
        local count = node:AddComponent("TweenNumber")
        count.from, count.to, count.duration = 0, 100, 1
        count.isInteger = false
        count.value = 3.14159
        shown = count.value
        count.isInteger = true
        count:ResetToBeginning()
        count:PlayForward()
        found = LuaHelper.GetChildTweenNumber(panel, "score") == count
    )lua");
    // With isInteger off, 3.14159 reads back as 3.14, the two decimals a label shows. The
    // tolerance covers the rounding of a float.
    EXPECT_NEAR(Number("shown"), 3.14, 1e-6);
    EXPECT_TRUE(Bool("found"));
    // PlayForward has already started the play, so one frame of 0.25 s brings the count from 0 to
    // 100 to 25.
    Frames(1, 0.25);
    EXPECT_EQ(label->text(), "25");
    EXPECT_TRUE(Bool("LuaHelper.GetChildTweenCurve(panel, 'score') == nil"));
}

// The script switches the tween off before filling in its fields, so that enabling it finds the
// items in place. That moment reports top=2 and middle=1, while the bottom item already has index
// 0 and stays silent.
TEST_F(TweenLuaTest, AReelReportsItsItemsToAScriptFunction) {
    engine::Node* reel = engine::Node::Create("reel");
    for (const char* name : {"top", "middle", "bottom"}) {
        engine::Node* item = engine::Node::Create(name);
        item->transform()->SetParent(reel->transform(), false);
    }
    SetGlobal("reel", reel);
    Run(R"lua(
        seen = {}
        spin = reel:AddComponent("TweenScrollItem")
        spin.enabled = false
        spin.items = { reel.transform:Find("top"), reel.transform:Find("middle"), reel.transform:Find("bottom") }
        spin.itemSize, spin.space, spin.scrollCount, spin.duration = 90, 10, 5, 1
        spin.onChange = function(item, index) seen[#seen + 1] = item.name .. "=" .. index end
        spin.enabled = true
        spin:PlayForward()
    )lua");
    // 25 frames of 0.01 s give factor 0.25, so s = 125 of 500. The bottom item falls to -125,
    // wraps by 300 to 175 and takes index 3.
    Frames(25, 0.01);
    EXPECT_EQ(String("table.concat(seen, ',')"), "top=2,middle=1,bottom=3");
    EXPECT_NEAR(Number("reel.transform:Find('bottom').localPosition.y"), 175.0, 1e-3);
}

}  // namespace
}  // namespace ui_test
