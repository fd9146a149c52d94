-- The sample game's entry script. The shell runs this file, then calls GameMain.main();
-- a host app calls GameMain.StartGame() through Main.StartGame.
GameMain = {}

local messages = {}

-- Script messages from the shell (cutscenes, character animation events) arrive here.
function sendMsg(name, text)
    messages[#messages + 1] = name
    LuaHelper.Log("sendMsg: " .. tostring(name) .. (text and (" " .. tostring(text)) or ""))
end

function GameMain.main()
    LuaHelper.Log("GameMain.main: Star Garden starts")
end

function GameMain.StartGame()
    LuaHelper.Log("GameMain.StartGame")
end

return GameMain
