-- The director stage: a director camera (CameraSwitcher) cuts between viewpoints around the
-- dressed character, easing its look onto her and widening the view when close; the script
-- presses the screenshot button, whose ShareCamera saves the current shot as a PNG in the
-- gallery; then a follow camera (TvGameCamera) takes over, sweeping in with motion blur and
-- trailing her as she twirls away.
local Character = require("Character")

local Director = {}

-- Stage frames at which the script acts.
local SHOT_FRAME = 36
local FOLLOW_FRAME = 52
-- Units per second she drifts during the follow shot.
local DRIFT_SPEED = 0.5

local function screenshot(share, status)
    local ok, err = pcall(share.SaveImage, share)
    if ok then
        status.text = "已保存到相册"
        LuaHelper.Log("Director: the screenshot is in the gallery (Save Image To above)")
    else
        status.text = "保存失败"
        LuaHelper.LogWarning("Director: the screenshot was not saved: " .. tostring(err))
    end
end

-- The character takes the crate's place on the subject's spot; the crate stays if she cannot load.
local function cast(stage, subject)
    Character.Spawn(subject, function(ch)
        subject:Find("Stand-in").node:SetActive(false)
        stage.ch = ch
        LuaHelper.Log("Director: the character in the " .. ch.outfit .. " is on set")
    end, { outfit = "Tunic", item = "Wand" })
end

local function direct(stage, scene, ui)
    local root = scene.transform
    local switcher = root:Find("DirectorRig").node:GetComponent("CameraSwitcher")
    local share = root:Find("DirectorRig/Lens/ShareLens").node:GetComponent("ShareCamera")
    local subject = root:Find("Subject")
    local follow = root:Find("FollowRig").node
    cast(stage, subject)
    local status = LuaHelper.GetChildText(ui.transform, "Status")
    LuaHelper.AddClick(ui.transform, "Shot", function() screenshot(share, status) end)
    local guide = ui:AddComponent("TvGuideHelper")
    guide.guideRoot = ui.transform

    local frame = 0
    LuaHelper.AddLuaScript(scene, {
        Update = function()
            frame = frame + 1
            if frame == SHOT_FRAME then
                guide:tryClick("Shot")
            elseif frame == FOLLOW_FRAME then
                switcher:StopAutoChange()
                root:Find("DirectorRig").node:SetActive(false)
                follow:SetActive(true)
                if stage.ch ~= nil and not IsNull(stage.ch.node) then stage.ch:Turn() end
                LuaHelper.Log("Director: the follow camera takes over")
            elseif frame > FOLLOW_FRAME then
                subject:Translate(Vector3.New(DRIFT_SPEED * Time.deltaTime, 0, 0), Space.World)
            end
        end,
    })
    LuaHelper.Log(string.format("Director: cutting between %d viewpoints every %.1f s", #switcher.points,
        switcher.interval))
end

Director.stage = {
    name = "director",
    frames = 90,
    show = function(stage)
        LuaHelper.GetResManager():LoadLuaPrefab("cinematics", { "Director", "DirectorUI" }, function(templates)
            if templates[1] == nil or templates[2] == nil then
                LuaHelper.LogError("Director: the director templates did not load")
                return
            end
            if IsNull(stage.world) then return end  -- the stage ended while they loaded
            local scene = Node.Instantiate(templates[1])
            scene.transform:SetParent(stage.world.transform, false)
            local ui = Node.Instantiate(templates[2])
            ui.transform:SetParent(stage.ui.transform, false)
            direct(stage, scene, ui)
        end)
    end,
}

return Director
