-- A node template of the "ui" bundle, loaded through the resource manager and shown under a
-- parent: a stage's ui root, or the canvas (the node tagged "Canvas") when none is given.
local Panel = {}

-- Calls onOpened(node) with the new panel; logs and gives up when the template does not load,
-- or when the parent went away (its stage ended) while the template loaded.
function Panel.Open(name, onOpened, parent)
    LuaHelper.GetResManager():LoadLuaPrefab("ui", { name }, function(templates)
        local template = templates[1]
        if template == nil then
            LuaHelper.LogError("Panel: the template " .. name .. " did not load")
            return
        end
        if parent ~= nil and IsNull(parent) then return end
        local panel = Node.Instantiate(template)
        parent = parent or Node.FindWithTag("Canvas")
        if parent ~= nil then
            panel.transform:SetParent(parent.transform, false)
        end
        onOpened(panel)
    end)
end

return Panel
