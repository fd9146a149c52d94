// Scripts that call the kit wrongly, through the real interpreter and script API list: nil and
// wrong types, sizes and counts far out of range, numbers that are not numbers, destroyed objects.
// Each call must end in a Lua error naming the problem, or do nothing harmful, and the frames after
// it must run: never a crash, a hang or a pool of millions of nodes.
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace ui_test {
namespace {

class UiKitHostileScriptTest : public api_test::ScriptApiFixture {};

TEST_F(UiKitHostileScriptTest, WrongCallsEndInAClearErrorOrDoNothingAndTheFramesGoOn) {
    engine::Node* root = engine::Node::Create("root");
    root->AddComponent<engine::RectTransform>();
    SetGlobal("root", root->transform());
    Run(R"lua(
        local function child(name)
            local go = Node.New(name)
            go:AddComponent("RectTransform")
            go.transform:SetParent(root, false)
            return go
        end
        local nan, inf = 0/0, 1/0
        local view = child("view")
        view.transform.sizeDelta = Vector2.New(400, 500)
        local content = Node.New("content")
        content:AddComponent("RectTransform")
        content.transform:SetParent(view.transform, false)
        local item = Node.New("item")
        item:AddComponent("RectTransform")
        item.transform:SetParent(view.transform, false)
        local list = view:AddComponent("TvScrollRect")
        list.content, list.viewport, list.itemTemplate = content.transform, view.transform, item
        local bare = child("bare"):AddComponent("TvScrollRect")
        local tweened = child("tweened")
        local label = tweened:AddComponent("TweenNumber")

        -- { what, call, nil when it must succeed or a piece of the error it must raise }
        cases = {
            {"a list without content", function() bare:RefreshList() end, "content is not set"},
            {"no columns", function() list.itemNumber = 0; list:RefreshList() end, "itemNumber must be at least 1"},
            {"an item of no height", function()
                list.itemNumber = 1
                item.transform.sizeDelta = Vector2.New(100, 0)
                list:RefreshList()
            end, "must be positive"},
            {"an item far smaller than the view", function()
                item.transform.sizeDelta = Vector2.New(100, 0.0001)
                list:RefreshList()
            end, "a pool over 10000 items is refused"},
            {"a line of two billion items", function()
                item.transform.sizeDelta = Vector2.New(100, 100)
                list.itemNumber = 2000000000
                list:RefreshList()
            end, "a pool over 10000 items is refused"},
            {"the list once it is sound", function()
                list.itemNumber = 1
                list.totalCount = 2000000000
                list:RefreshList(2000000000)
                list:RefreshList(0)
                list.velocity = Vector2.New(inf, nan)
                list.normalizedPosition = Vector2.New(nan, inf)
                return list:Next() + list:Previous()
            end},
            {"a top index that is no integer", function() list:RefreshList(nan) end, "integer range"},
            {"a drag without an event", function() list:OnDrag(nil) end, "PointerEventData expected, got nil"},
            {"a ping-pong of no length", function()
                local pulse = TweenScale.Begin(child("pulse"), 1, Vector3.one)
                pulse.style = "PingPong"
                pulse.duration = 1e-30
                pulse:PlayForward()
                assert(pulse.tweenFactor >= 0 and pulse.tweenFactor <= 1)
            end},
            {"a begin on no node", function() assert(TweenPosition.Begin(nil, 1, Vector3.one) == nil) end},
            {"a begin of no length", function() TweenPosition.Begin(tweened, nan, Vector3.one) end},
            {"a count without its label", function() label.value = 5 end, "no Text on the node"},
            {"a reel of absurd sizes", function()
                local reel = tweened:AddComponent("TweenScrollItem")
                reel.items = {root}
                reel.scrollCount, reel.itemSize, reel.space = 2000000000, 2000000000, 2000000000
                reel:PlayForward()
            end},
            {"a toggle's group of the wrong type", function()
                local toggle = child("t"):AddComponent("TvToggle")
                toggle.group = toggle
            end, "TvToggleGroup expected, got TvToggle"},
            {"a toggle's group that is no object", function() child("t2"):AddComponent("TvToggle").group = 5 end,
             "expected, got number"},
            {"a listener of no node", function() assert(UIEventListener.Get(nil) == nil) end},
            {"a guide name that is nil", function() child("g"):AddComponent("TvGuideHelper"):findUi(nil) end,
             "string expected, got nil"},
            {"a bar of two billion", function()
                local bar = child("bar"):AddComponent("NodeBar")
                bar:SetCount(2000000000)
                bar:SetCount(-5)
                bar.items = {child("b1"), child("b2"), child("b3")}
                bar.width = 2000000000
                bar:SetCount(3)
                assert(bar.count == 3 and bar.items[3].transform.localPosition.x == 4e9)
            end},
            {"an untagged colour run", function() child("w"):AddComponent("TypeWriterEffect"):SetText("ab<color=red>cd") end},
            {"a sprite far past the list", function() child("s"):AddComponent("SpriteSwitcher"):SwitchSprite(2000000000) end},
            {"a destroyed list", function()
                local gone = child("gone")
                local dead = gone:AddComponent("TvScrollRect")
                Node.DestroyImmediate(gone)
                dead:RefreshList()
            end, "destroyed"},
        }
        results = {}
        for _, case in ipairs(cases) do
            local ok, err = pcall(case[2])
            local expected = case[3]
            local fine = (expected == nil and ok) or (expected ~= nil and not ok and
                                                      string.find(tostring(err), expected, 1, true) ~= nil)
            if not fine then
                results[#results + 1] = case[1] .. ": " .. (ok and "no error" or tostring(err))
            end
        end
    )lua");
    for (int i = 0; i < 30; ++i) {
        engine::Runtime::Step(1.0 / 30.0);
    }
    EXPECT_EQ(String("table.concat(results, '\\n')"), "");
}

}  // namespace
}  // namespace ui_test
