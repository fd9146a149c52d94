// Scripts that call the kit wrongly, through the real interpreter and script API list: nil and
// wrong types, sizes and counts far out of range, numbers that are not numbers, destroyed objects.
// Each call must end in a Lua error naming the problem, or do nothing harmful, and the frames after
// it must run: never a crash, a hang, a pool of millions of nodes or a read of freed memory.
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace ui_test {
namespace {

// Calls the kit from Lua with bad arguments, and with callbacks that destroy or replace objects in
// use, and checks that a call succeeds or raises the error expected of it. SetUp creates the root
// node and defines the Lua helpers that both tests use as globals. RunCases wraps the calls in
// pcall, so a miss adds a line to `results` and the remaining cases still run. Both tests then
// step frames and require `results` to be empty, which also brings in what a bad call leaves
// behind for later frames.
class UiKitHostileScriptTest : public api_test::ScriptApiFixture {
  protected:
    void SetUp() override {
        // The base fixture has to be set up first, since SetGlobal and Run below work on the
        // interpreter it provides.
        ScriptApiFixture::SetUp();
        // RunCases(cases) runs each { what, call, expected } under pcall: expected nil means the
        // call must succeed, else a piece of the error it must raise. Misses gather in `results`.
        root = engine::Node::Create("root");
        // Added before the transform is handed to Lua: adding a RectTransform replaces the node's
        // transform, so a transform taken earlier would no longer be the node's own.
        root->AddComponent<engine::RectTransform>();
        // The Lua global is the root's transform, not the node. That is why child() passes it to
        // SetParent as it is, but takes `.transform` from a parent given as an argument, and why
        // cases can use it directly where a transform is wanted.
        SetGlobal("root", root->transform());
        // child(name [, parent]): a new UI node under parent (a node) or the root.
        Run(R"lua(
            function child(name, parent)
                local go = Node.New(name)
                go:AddComponent("RectTransform")
                go.transform:SetParent(parent and parent.transform or root, false)
                return go
            end
            results = {}
            function RunCases(cases)
                for _, case in ipairs(cases) do
                    local ok, err = pcall(case[2])
                    local expected = case[3]
                    local fine = (expected == nil and ok) or
                                 (expected ~= nil and not ok and string.find(tostring(err), expected, 1, true) ~= nil)
                    if not fine then
                        results[#results + 1] = case[1] .. ": " .. (ok and "no error" or tostring(err))
                    end
                end
            end
        )lua");
    }

    // The node behind the Lua global `root`; the test bodies reach it through Lua alone.
    engine::Node* root = nullptr;
};

// The list cases share one scroll view and depend on their order. "No columns" leaves itemNumber
// at 0, the next case puts it back to 1 and sets the item's height to 0, and "the list once it is
// sound" relies on the 100 by 100 item left by the case before it. Moving one of them changes the
// error that its neighbours meet. Where an error is expected, it is matched as plain text, so dots
// and brackets in it have no pattern meaning.
TEST_F(UiKitHostileScriptTest, WrongCallsEndInAClearErrorOrDoNothingAndTheFramesGoOn) {
    // In Lua 0/0 and 1/0 give NaN and infinity without an error. An item 0.0001 high in a view 500
    // high would need about five million rows, far over the limit of 10000; two billion items in a
    // line pass it with a sound height. In the bar, the third item stands two widths along, 2 *
    // 2000000000 = 4e9, which does not fit a 32-bit integer, so the position must not be worked
    // out in one. An assert inside a case turns a wrong value into an error that RunCases records.
    Run(R"lua(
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
        RunCases(cases)
    )lua");
    // One second of frames with what the cases left behind still in the scene, such as the
    // ping-pong of duration 1e-30, the reel of absurd sizes and the list given a NaN velocity.
    // Some trouble would show only here, not in the call itself.
    for (int i = 0; i < 30; ++i) {
        engine::Runtime::Step(1.0 / 30.0);
    }
    // Joining the misses puts each failed case's name and error in the failure message. The
    // doubled backslash leaves a `\n` for Lua to read as a line break.
    EXPECT_EQ(String("table.concat(results, '\\n')"), "");
}

// Callbacks that pull the ground from under the component calling them: destroying its node at
// once, or replacing the list it walks. The component must stop cleanly (or go on with what is
// left), never read what the script freed.
TEST_F(UiKitHostileScriptTest, CallbacksThatDestroyOrReplaceWhatTheirComponentWalks) {
    // The reels are switched off and on after onChange is set, so that enabling them runs with the
    // callback in place. The callbacks then destroy the node, empty the list, or swap three items
    // for six at index 0, in the middle of the reel's work. In the toggle group, turning b on
    // turns a off, and a's listener destroys the box that holds the group and all three toggles
    // before the assignment to b.isOn has returned. Only the last case expects an error; the
    // others must return normally.
    Run(R"lua(
        local function reel(name)
            local go = child(name)
            local r = go:AddComponent("TweenScrollItem")
            r.items = {child(name .. "1", go).transform, child(name .. "2", go).transform, child(name .. "3", go).transform}
            r.itemSize, r.space, r.scrollCount, r.duration = 100, 0, 5, 0.1
            return go, r
        end
        local event = PointerEventData.New(EventSystem.current)
        cases = {
            {"a reel destroyed by its item callback", function()
                local go, r = reel("r1")
                r.onChange = function() Node.DestroyImmediate(go) end
                r.enabled = false
                r.enabled = true
            end},
            {"a reel emptied by its item callback", function()
                local go, r = reel("r2")
                r.onChange = function() r.items = {} end
                r.enabled = false
                r.enabled = true
                r:PlayForward()
            end},
            {"a reel regrown by its item callback", function()
                local go, r = reel("r3")
                r.onChange = function(item, index)
                    if index == 0 then r.items = {item, item, item, item, item, item} end
                end
                r.enabled = false
                r.enabled = true
                r:PlayForward()
            end},
            {"a toggle group destroyed by a member's callback", function()
                local box = child("box")
                local group = box:AddComponent("TvToggleGroup")
                local a = child("a", box):AddComponent("TvToggle")
                local b = child("b", box):AddComponent("TvToggle")
                local c = child("c", box):AddComponent("TvToggle")
                a.group, b.group, c.group = group, group, group
                a.isOn = true
                a.onValueChanged:AddListener(function(on) if not on then Node.DestroyImmediate(box) end end)
                b.isOn = true
            end},
            {"a simple group destroyed by the old member's callback", function()
                local box = child("sbox")
                local group = box:AddComponent("SimpleToggleGroup")
                local a = child("sa", box):AddComponent("SimpleToggle")
                local b = child("sb", box):AddComponent("SimpleToggle")
                a.group, b.group = group, group
                a.isOn = true
                a.OnChange = function(on) if not on then Node.DestroyImmediate(box) end end
                pending = function() b:TurnOn() end
            end},
            {"a listener destroyed by its own handler", function()
                local go = child("l")
                local l = UIEventListener.Get(go)
                l.onClick = function() Node.DestroyImmediate(go) end
                l.onClick = l.onClick + function() end
                l:OnPointerClick(event)
            end},
            {"a guide destroyed by the handler it presses", function()
                local overlay = child("overlay")
                local guide = overlay:AddComponent("TvGuideHelper")
                guide.guideRoot = root
                local target = child("target")
                UIEventListener.Get(target).onDown = function() Node.DestroyImmediate(overlay) end
                guide:tryDown("target")
            end},
            {"a tween destroyed by its finished callback", function()
                local go = child("tw")
                local t = TweenPosition.Begin(go, 0, Vector3.one)
                t.onFinished = function() Node.DestroyImmediate(go) end
                t:PlayForward()
            end},
            {"a typewriter's node destroyed", function()
                local go = child("tw2")
                go:AddComponent("Text")
                local w = go:AddComponent("TypeWriterEffect")
                w:SetText("abc")
                Node.DestroyImmediate(go)
                w:ShowAll()
            end, "destroyed"},
        }
        RunCases(cases)
    )lua");
    // The simple toggle's first frame installs its click handler; the press comes after it.
    engine::Runtime::Step(1.0 / 30.0);
    // `pending` was assigned without `local`, so it outlives the chunk that set it. It turns b on,
    // which turns a off, and a's OnChange destroys the box holding both and their group. RunCases
    // has already finished, so the call gets its own pcall and writes a miss to the same
    // `results`.
    Run("local ok, err = pcall(pending); if not ok then results[#results + 1] = 'simple group: ' .. "
        "tostring(err) end");
    // More frames after the objects are gone, so that anything still holding on to a destroyed
    // node or component gets the chance to use it while the test is watching.
    for (int i = 0; i < 30; ++i) {
        engine::Runtime::Step(1.0 / 30.0);
    }
    // Covers both the listed cases and the delayed one, since they report to the same table.
    EXPECT_EQ(String("table.concat(results, '\\n')"), "");
}

}  // namespace
}  // namespace ui_test
