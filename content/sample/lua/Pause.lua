-- The blurred pause stage: the game pauses over its own picture. The character stands on her
-- stage as before; the camera's RapidBlurEffect blurs the picture in over half a second, the
-- pause panel from the "ui" bundle lies on top, unblurred (the canvas draws after the camera's
-- effects), and the frame-rate overlay reads "FPS:PAUSE" while the stage lasts.
local Character = require("Character")
local Panel = require("Panel")
local StageSet = require("StageSet")

local Pause = {}

local BLUR = 1.5
local BLUR_IN = 0.5  -- seconds

Pause.stage = {
    name = "pause",
    frames = 60,
    show = function(stage)
        local world = stage.world
        local view = StageSet.Camera(world, "PauseCamera", {
            position = Vector3.New(0, 0.9, -2.6), euler = Vector3.New(8, 0, 0), fieldOfView = 38,
            background = Color.New(0.93, 0.86, 0.80, 1),
        })
        view:AddComponent("RapidBlurEffect"):AnimSetBlurSize(0, BLUR, BLUR_IN)
        StageSet.Platform(world)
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
