-- The blurred pause stage: the game pauses over its own picture. The character stands on her
-- stage as before; the camera's RapidBlurEffect blurs the picture in over half a second, the
-- pause panel from the "ui" bundle lies on top, unblurred (the canvas draws after the camera's
-- effects), and the frame-rate overlay reads "FPS:PAUSE" while the stage lasts.
local Character = require("Character")
local Panel = require("Panel")

local Pause = {}

local BLUR = 1.5
local BLUR_IN = 0.5  -- seconds

local function makeCamera(parent)
    local view = Node.New("PauseCamera")
    view.transform:SetParent(parent.transform, false)
    view.transform.localPosition = Vector3.New(0, 0.9, -2.6)
    view.transform.localEulerAngles = Vector3.New(8, 0, 0)
    local camera = view:AddComponent("Camera")
    camera.clearFlags = "SolidColor"
    camera.backgroundColor = Color.New(0.93, 0.86, 0.80, 1)
    camera.fieldOfView = 38
    camera.nearClipPlane = 0.1
    camera.farClipPlane = 20
    camera.depth = -1
    local blur = view:AddComponent("RapidBlurEffect")
    blur:AnimSetBlurSize(0, BLUR, BLUR_IN)
    return blur
end

Pause.stage = {
    name = "pause",
    frames = 60,
    show = function(stage)
        local world = stage.world
        makeCamera(world)
        LuaHelper.GetResManager():LoadLuaPrefab(Character.BUNDLE, { "Platform" }, function(templates)
            if templates[1] == nil or IsNull(world) then return end
            Node.Instantiate(templates[1]).transform:SetParent(world.transform, false)
        end)
        Character.Spawn(world, function(ch)
            ch:Turn()
        end, { outfit = "Tunic", item = "Wand" })
        Panel.Open("PanelPause", function()
            LuaHelper.Log("Pause: the panel over the blurred picture")
        end, stage.ui)
        ShowFps.str = "PAUSE"
    end,
    hide = function()
        ShowFps.str = ""
    end,
}

return Pause
