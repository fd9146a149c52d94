-- A node template of the "ui" bundle, loaded through the resource manager and shown on the
-- canvas (the node tagged "Canvas").
local Panel = {}

-- Calls onOpened(node) with the new panel; logs and gives up when the template does not load.
function Panel.Open(name, onOpened)
    LuaHelper.GetResManager():LoadLuaPrefab("ui", { name }, function(templates)
        local template = templates[1]
        if template == nil then
            LuaHelper.LogError("Panel: the template " .. name .. " did not load")
            return
        end
        local panel = Node.Instantiate(template)
        local canvas = Node.FindWithTag("Canvas")
        if canvas ~= nil then
            panel.transform:SetParent(canvas.transform, false)
        end
        onOpened(panel)
    end)
end

return Panel
