-- The first stage: the crate turning behind the recycled lists, the tween panel and the guide.
local Scene3D = require("Scene3D")
local Lists = require("Lists")
local Tweens = require("Tweens")
local Guide = require("Guide")

local Menu = {}

Menu.stage = {
    name = "menu",
    frames = 120,
    show = function(stage)
        Scene3D.Show(stage.world)
        Lists.Show(stage.ui)
        Tweens.Show(stage.ui)
        Guide.Show(stage.ui)
    end,
}

return Menu
