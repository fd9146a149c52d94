-- The dressing stage: the character on a turning stage camera. She turns on the spot (her hair and
-- the dress's ribbon swing on their spring bones), takes the wand in her hand, changes into the
-- tunic and back and turns again, while the camera rig follows a scripted gyroscope as a tilted phone would steer it.
local Character = require("Character")

local Dressing = {}

-- What happens when, in frames from the character's arrival (30 frames a second headless; the
-- turn takes 66 frames).
local TURN_AT = 1
local HOLD_AT = 20
local TUNIC_AT = 68
local DRESS_AT = 88
local TURN_AGAIN_AT = 90
-- The gyroscope's rate about y: a slow sway whose sum stays inside the rig's -10..10 degrees.
local GYRO_RATE = 2.5
local GYRO_PERIOD = 4.0

local Director = {}
Director.__index = Director

function Director:Update()
    local ch = self.ch
    if ch == nil or IsNull(ch.node) then return end
    self.frame = self.frame + 1
    local f = self.frame
    local rate = GYRO_RATE * math.sin(2 * math.pi * f * Time.deltaTime / GYRO_PERIOD)
    Input.SimulateGyro({ enabled = true, rotationRateUnbiased = Vector3.New(0, rate, 0) })
    if f == TURN_AT then
        ch:Turn()
    elseif f == HOLD_AT then
        ch:Hold("Wand")
        LuaHelper.Log("Dressing: the wand is in her hand")
    elseif f == TUNIC_AT then
        ch:Wear("Tunic")
        LuaHelper.Log("Dressing: the tunic on, " .. ch.body.sharedMesh.subMeshCount .. " sub-meshes combined")
        local yaw = self.rig.localEulerAngles.y
        LuaHelper.Log(string.format("Dressing: the gyroscope has turned the stage camera to %.1f degrees",
            yaw > 180 and yaw - 360 or yaw))
    elseif f == DRESS_AT then
        ch:Wear("Dress")
        LuaHelper.Log("Dressing: back in the dress")
    elseif f == TURN_AGAIN_AT then
        ch:Turn()
    end
end

local function makeCamera(parent)
    local rig = Node.New("StageCameraRig")
    rig.transform:SetParent(parent.transform, false)
    local stageCamera = rig:AddComponent("GStageCamera")
    stageCamera.minRot = -10
    stageCamera.maxRot = 10
    local view = Node.New("StageCamera")
    view.transform:SetParent(rig.transform, false)
    -- In front of her: she faces -z.
    view.transform.localPosition = Vector3.New(0, 0.72, -2.9)
    view.transform.localEulerAngles = Vector3.New(5, 0, 0)
    local camera = view:AddComponent("Camera")
    camera.clearFlags = "SolidColor"
    camera.backgroundColor = Color.New(0.93, 0.86, 0.80, 1)
    camera.fieldOfView = 32
    camera.nearClipPlane = 0.1
    camera.farClipPlane = 20
    camera.depth = -1
    return stageCamera
end

-- The round stage from the character's bundle, under her feet.
local function makePlatform(parent)
    LuaHelper.GetResManager():LoadLuaPrefab(Character.BUNDLE, { "Platform" }, function(templates)
        if templates[1] == nil or IsNull(parent) then return end
        local platform = Node.Instantiate(templates[1])
        platform.transform:SetParent(parent.transform, false)
    end)
end

Dressing.stage = {
    name = "dressing",
    frames = 120,
    show = function(stage)
        local stageCamera = makeCamera(stage.world)
        stageCamera:StartGyro()
        makePlatform(stage.world)
        Character.Spawn(stage.world, function(ch)
            LuaHelper.Log("Dressing: the character is dressed in the " .. ch.outfit)
            local director = { ch = ch, rig = stageCamera.transform, frame = 0 }
            LuaHelper.AddLuaScript(ch.node, setmetatable(director, Director))
        end, { outfit = "Dress", item = false })
    end,
    hide = function()
        Input.SimulateGyro({ rotationRateUnbiased = Vector3.New(0, 0, 0) })
    end,
}

return Dressing
