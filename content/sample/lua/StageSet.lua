-- The pieces the character stages set up around her: a camera of their own under the stage's
-- world root and the round stage from the character's bundle under her feet.
local Character = require("Character")

local StageSet = {}

-- A perspective camera drawing before the UI: view = { position, euler, fieldOfView, background,
-- cullingMask (optional) }. Returns its node.
function StageSet.Camera(parent, name, view)
    local node = Node.New(name)
    node.transform:SetParent(parent.transform, false)
    node.transform.localPosition = view.position
    node.transform.localEulerAngles = view.euler
    local camera = node:AddComponent("Camera")
    camera.clearFlags = "SolidColor"
    camera.backgroundColor = view.background
    camera.fieldOfView = view.fieldOfView
    camera.nearClipPlane = 0.1
    camera.farClipPlane = 20
    camera.depth = -1
    if view.cullingMask ~= nil then camera.cullingMask = view.cullingMask end
    return node
end

-- The round stage, once its bundle answers (and only while the parent is still there).
function StageSet.Platform(parent)
    LuaHelper.GetResManager():LoadLuaPrefab(Character.BUNDLE, { "Platform" }, function(templates)
        if templates[1] == nil or IsNull(parent) then return end
        Node.Instantiate(templates[1]).transform:SetParent(parent.transform, false)
    end)
end

return StageSet
