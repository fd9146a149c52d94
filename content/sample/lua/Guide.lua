-- The "ui" bundle's PanelGuide: a dialogue line typed out with a colour run, a quality setting of
-- three switches of which one is on, and a tutorial step that points at the start button and
-- presses it for the player; below the line a carousel of five cards fades and shrinks outwards.
local Panel = require("Panel")
local Guide = {}

local LINE = "欢迎来到<color=#ffb040>星之花园</color>，请选择画质"
local QUALITY = { "低", "中", "高" }

local function wireSettings(panel)
    for i = 1, #QUALITY do
        LuaHelper.AddToggleListener(panel.transform, "Quality" .. (i - 1), function(isOn)
            if isOn then LuaHelper.Log("Guide: quality " .. QUALITY[i]) end
        end)
    end
end

-- Points at the start button, then presses it and the highest quality once the line is typed.
local function tutorial(panel, writer)
    local status = LuaHelper.GetChildText(panel.transform, "Status")
    LuaHelper.AddClick(panel.transform, "Start", function()
        status.text = "已开始"
        LuaHelper.Log("Guide: the start button was pressed")
    end)
    local guide = panel:AddComponent("TvGuideHelper")
    guide.guideRoot = panel.transform
    local pointer = panel.transform:Find("Pointer")
    local at = guide:getUiPosition("Start", panel.transform)
    pointer.localPosition = Vector3.New(at.x, at.y + 72, 0)
    pointer.node:SetActive(true)
    local step = LuaHelper.AddLuaScript(panel, {
        Update = function()
            if writer:IsActive() or guide == nil then return end
            guide:tryClick("Start")
            LuaHelper.TurnOnToggle(panel.transform, "Quality2")
            guide = nil
        end,
    })
    return step
end

function Guide.Show(parent)
    Panel.Open("PanelGuide", function(panel)
        wireSettings(panel)
        local writer = panel.transform:Find("Line").node:GetComponent("TypeWriterEffect")
        writer:SetText(LINE)
        tutorial(panel, writer)
    end, parent)
end

return Guide
