-- The intro stage: a cutscene from the "cinematics" bundle flies the camera along a curve to the
-- crate in the garden, says a line of greeting, rings a chime, slows time to half speed and
-- makes a gift appear. The cutscene's messages arrive at the global sendMsg (GameMain logs them);
-- this stage shows the talk line and the sound it asks for in a caption while it plays.
local Intro = {}

local function listen(caption)
    local talk = LuaHelper.GetChildText(caption.transform, "Talk")
    local sound = LuaHelper.GetChildText(caption.transform, "Sound")
    GameMain.msgListeners.intro = function(name, text)
        if name == "CUTSCENE_TALK" then
            talk.text = text
        elseif name == "CUTSCENE_SOUND" then
            sound.text = "♪ " .. text
            sound.node:SetActive(true)
        elseif name == "CUTSCENE_END" then
            LuaHelper.Log(string.format("Intro: the cutscene ended, time scale %.2f", Time.timeScale))
        end
    end
end

Intro.stage = {
    name = "intro",
    frames = 90,
    show = function(stage)
        LuaHelper.GetResManager():LoadLuaPrefab("cinematics", { "Intro", "IntroCaption" }, function(templates)
            if templates[1] == nil or templates[2] == nil then
                LuaHelper.LogError("Intro: the cutscene templates did not load")
                return
            end
            if IsNull(stage.world) then return end  -- the stage ended while they loaded
            local scene = Node.Instantiate(templates[1])
            scene.transform:SetParent(stage.world.transform, false)
            local caption = Node.Instantiate(templates[2])
            caption.transform:SetParent(stage.ui.transform, false)
            listen(caption)
            stage.cutscene = scene:GetComponent("Cutscene")
            stage.cutscene:Reset()
            stage.cutscene:Play()
        end)
    end,
    hide = function(stage)
        GameMain.msgListeners.intro = nil
        -- A run cut short still gives back the time scale it changed.
        if stage.cutscene ~= nil and not IsNull(stage.cutscene) then stage.cutscene:Stop() end
    end,
}

return Intro
