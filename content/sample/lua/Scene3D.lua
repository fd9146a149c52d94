-- A small 3D scene from the "scene3d" bundle: a crate, a mesh imported from glTF, turning in
-- front of a perspective camera behind the UI.
local Scene3D = {}

local Turn = {}
Turn.__index = Turn

-- Degrees per second about the crate's up axis.
local SPEED = 45

function Turn:Update()
    self.crate:Rotate(Vector3.up, SPEED * Time.deltaTime)
end

-- Shows the scene under parent (a stage's world root), or as a root of its own.
function Scene3D.Show(parent)
    LuaHelper.GetResManager():LoadLuaPrefab("scene3d", { "Scene3D" }, function(templates)
        local template = templates[1]
        if template == nil then
            LuaHelper.LogError("Scene3D: the template Scene3D did not load")
            return
        end
        if parent ~= nil and IsNull(parent) then return end
        local scene = Node.Instantiate(template)
        if parent ~= nil then scene.transform:SetParent(parent.transform, false) end
        local turn = setmetatable({ crate = scene.transform:Find("Crate") }, Turn)
        LuaHelper.AddLuaScript(scene, turn)
        LuaHelper.Log("Scene3D: the crate turns")
    end)
end

return Scene3D
