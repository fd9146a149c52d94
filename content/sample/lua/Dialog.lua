-- A dialog loaded from the "ui" bundle. Its script object receives the node's events through
-- a LuaBehaviour; its close button is pressed a moment after it opens, as a player would.
local Panel = require("Panel")
local Dialog = {}

local View = {}
View.__index = View

function View:Awake()
    LuaHelper.Log("Dialog.Awake")
end

function View:Start()
    LuaHelper.Log("Dialog.Start: " .. self.gameObject.name)
end

function View:Update()
    self.frames = (self.frames or 0) + 1
end

function View:OnDestroy()
    LuaHelper.Log("Dialog.OnDestroy after " .. tostring(self.frames) .. " frames")
end

-- Loads the template, shows it and calls onClosed once its button was clicked.
function Dialog.Show(onClosed)
    Panel.Open("PanelDialog", function(dialog)
        local view = setmetatable({}, View)
        local behaviour = LuaHelper.AddLuaScript(dialog, view)
        local close = dialog.transform:Find("BtnClose").node
        behaviour:AddClick(close, function(button)
            LuaHelper.Log("Dialog: " .. button.name .. " clicked")
            Node.Destroy(dialog)
            onClosed()
        end)
        LuaHelper.Log("Dialog: PanelDialog shown")
        coroutine.start(function()
            coroutine.wait(1.0)
            close:GetComponent("Button"):Press()
        end)
    end)
end

return Dialog
