// Script callbacks that pull the ground from under the component calling them: destroying its node
// at once, or replacing the list it walks, from inside the callback. The component must stop
// cleanly (or go on with what is left), never read what the script freed.
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace ui_test {
namespace {

// Runs a table of Lua cases against real components, one script for the whole test. The script
// builds small node trees under a shared root, sets callbacks that destroy or swap what the
// component is using, and triggers them under pcall. Outcomes that differ from the expected one
// are collected as text in the Lua global results. One case leaves its trigger in the global
// pending, which C++ calls after a first frame. More frames then let started animations run on,
// and the final check wants results empty.
class UiKitReentryScriptTest : public api_test::ScriptApiFixture {};

// A case is a name, a function and an optional expected error text. Without the text the function
// must return normally. With it the function must raise an error containing that text, matched
// literally. The typewriter case is the one that expects an error: ShowAll on a component of a
// destroyed node must raise one with "destroyed" in it, and a quiet return is recorded as "no
// error".
TEST_F(UiKitReentryScriptTest, CallbacksThatDestroyOrReplaceWhatTheirComponentWalks) {
    engine::Node* root = engine::Node::Create("root");
    root->AddComponent<engine::RectTransform>();
    // The Lua global root holds the transform, not the node. That is why child() uses root as it
    // is but takes .transform from other parents.
    SetGlobal("root", root->transform());
    // cases, results and pending are globals on purpose: the later Run and String calls are
    // separate chunks and could not see locals. In both toggle group cases, a is switched on
    // before its callback is attached, and the callback acts only on false, so the box goes down
    // while b is taking over from a.
    Run(R"lua(
        local function child(name, parent)
            local go = Node.New(name)
            go:AddComponent("RectTransform")
            go.transform:SetParent(parent and parent.transform or root, false)
            return go
        end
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
    // The simple toggle's first frame installs its click handler; the press comes after it.
    engine::Runtime::Step(1.0 / 30.0);
    // This press needs its own pcall because it happens outside the case loop; a failure joins the
    // same list. If the case stopped before it set pending, pcall(nil) fails too and adds a second
    // entry.
    Run("local ok, err = pcall(pending); if not ok then results[#results + 1] = 'simple group: ' .. "
        "tostring(err) end");
    // Thirty steps of 1/30 add up to 1.0, ten times the 0.1 duration given to the reels, so plays
    // begun in the script have frames to run past their end.
    for (int i = 0; i < 30; ++i) {
        engine::Runtime::Step(1.0 / 30.0);
    }
    // An empty table joins to "", so success compares equal. Otherwise the failure message lists
    // each failed case on its own line. The doubled backslash leaves \n for Lua to turn into a
    // line break.
    EXPECT_EQ(String("table.concat(results, '\\n')"), "");
}

}  // namespace
}  // namespace ui_test
