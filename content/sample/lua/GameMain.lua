-- Star Garden, the sample game. The shell runs this script, then calls GameMain.main(); a
-- host app calls GameMain.StartGame() through Main.StartGame. The parts it exercises:
--   Dialog.lua  a node template from the "ui" bundle, a LuaBehaviour and a button
--   Stages.lua  after the dialog, the parts below play as stages, one after another
--   Menu.lua    the first stage: the 3D scene, the lists, the tweens and the guide together
--   Intro.lua   a cutscene: the camera flies along a curve, a talk line, a chime, slow motion
--   Dressing.lua the character turns, hair swings on spring bones, an outfit is swapped and
--               recombined, the wand mounts, the stage camera follows the gyroscope
--   Character.lua the dressed character the stages share (bundle "character")
--   Director.lua a director camera cutting around the subject, a screenshot, a follow camera
--   Effects.lua the character with a projected blob shadow and rim flashes
--   Paint.lua   a drawing board painted by simulated pointer drags, a colour a stroke
--   Pause.lua   a pause panel over the blurred picture, the frame-rate overlay reading PAUSE
--   Patch.lua   a downloaded patch archive installed, the patch record written, a reboot
--   Native.lua  the native SDK bridge and the advert image cache
--   Lists.lua   recycled scroll lists: 10,000 rows, pages with Next/Previous, an elastic short list
--   Scene3D.lua a mesh imported from glTF, turning in front of a perspective camera
--   Tweens.lua  a counting score, a reel spinning to a result, a queue of moves and turns
--   Guide.lua   a typed dialogue line, a group of switches, a tutorial that presses a button,
--               a carousel of cards
local cjson = require("cjson")
local Version = require("Version")
local Dialog = require("Dialog")
local Patch = require("Patch")
local Native = require("Native")
local Stages = require("Stages")

GameMain = {}

-- Script messages from the shell (cutscenes, character animation events) arrive here; a stage
-- that shows them (the intro's talk line) listens in GameMain.msgListeners while it plays.
GameMain.msgListeners = {}
function sendMsg(name, text)
    LuaHelper.Log("sendMsg: " .. tostring(name) .. (text and (" " .. tostring(text)) or ""))
    for _, listener in pairs(GameMain.msgListeners) do listener(name, text) end
end

local function readConfig()
    local path = AppConst.ReleasePathRoot .. "config/game.json"
    if not Tools.ExistsFile(path) then
        LuaHelper.LogWarning("no game config at " .. path)
        return {}
    end
    return cjson.decode(Tools.ReadAllText(path))
end

-- The stages, in the order they play: one line each.
Stages.Add(require("Menu").stage)
Stages.Add(require("Intro").stage)
Stages.Add(require("Dressing").stage)
Stages.Add(require("Director").stage)
Stages.Add(require("Effects").stage)
Stages.Add(require("Paint").stage)
Stages.Add(require("Pause").stage)

function GameMain.main()
    local config = readConfig()
    LuaHelper.Log(string.format("GameMain.main: %s %s starts (%d levels)",
        tostring(config.title), Version, config.levels or 0))
    EventDispatcher.DispatchEvent(GameEvent.UPDATE_MESSAGE, "欢迎")
    EventDispatcher.DispatchEvent(GameEvent.UPDATE_PROGRESS, 0.5)

    if Patch.InstallDownloaded() then
        return  -- the reboot runs GameMain.main again, in a fresh interpreter
    end
    Native.Start()
    LuaHelper.GetResManager():Initialize("PublishAssets", function()
        Dialog.Show(function()
            EventDispatcher.DispatchEvent(GameEvent.UPDATE_PROGRESS, 1)
            EventDispatcher.DispatchEvent(GameEvent.LOADING_END, nil)
            LuaHelper.Log("loading ended")
            -- The testers' frame-rate overlay for the whole run; a reboot keeps the one there is.
            if Node.Find("FrameRate") == nil then Node.New("FrameRate"):AddComponent("ShowFps") end
            Stages.Run()
        end)
    end)
end

function GameMain.StartGame()
    LuaHelper.Log("GameMain.StartGame: the host started the game")
end

return GameMain
