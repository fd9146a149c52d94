-- The character-effects stage: the dressed character on her round stage with a blob shadow at her
-- feet and rim flashes when she is "hit". The shadow: a camera above her (ShadowMapCamera) draws
-- a disc at her ankles, on a layer only it sees, into its depth image; a projector over the stage
-- lays that image on what lies below the disc (Effects/ShadowProjector). The flash: her body draws
-- with the rim-light shader, and a TvColorFlash on it flashes the rim white on request.
local Character = require("Character")
local StageSet = require("StageSet")

local Effects = {}

-- The layer of the shadow's caster: the shadow camera draws only it, the stage camera never.
local CASTER_LAYER = 9
local CASTER_BIT = 2 ^ CASTER_LAYER
-- The blob: a disc this wide, this high above her feet.
local BLOB_RADIUS = 0.3
local BLOB_HEIGHT = 0.08
-- What the shadow camera and the projector see: a square this many units across its half.
local SHADOW_VIEW = 0.6
-- A headless run writes every 30th frame; a flash asked for one frame earlier is on screen then.
local FRAMES_WRITTEN_EVERY = 30
local TURN_AT = 40

-- A flat disc facing up, wound both ways so a camera sees it from above whatever the winding.
local function discMesh(radius, sides)
    local vertices = { Vector3.New(0, 0, 0) }
    local triangles = {}
    for i = 0, sides - 1 do
        local a = 2 * math.pi * i / sides
        vertices[#vertices + 1] = Vector3.New(radius * math.cos(a), 0, radius * math.sin(a))
        local this, nextOne = i + 1, (i + 1) % sides + 1
        for _, index in ipairs({ 0, this, nextOne, 0, nextOne, this }) do
            triangles[#triangles + 1] = index
        end
    end
    local mesh = Mesh.New()
    mesh.vertices = vertices
    mesh.triangles = triangles
    mesh:RecalculateBounds()
    return mesh
end

local function makeCaster(parent)
    local blob = Node.New("ShadowBlob")
    blob.layer = CASTER_LAYER
    blob.transform:SetParent(parent.transform, false)
    blob.transform.localPosition = Vector3.New(0, BLOB_HEIGHT, 0)
    blob.transform.localScale = Vector3.New(1, 1, 0.8)
    blob:AddComponent("MeshFilter").sharedMesh = discMesh(BLOB_RADIUS, 24)
    blob:AddComponent("MeshRenderer").sharedMaterial = Material.New(Shader.Find("Effects/ShadowCaster"))
end

-- The shadow camera looks straight down at her; the projector beside it covers the same square.
local function makeShadow(parent)
    local light = Node.New("ShadowCamera")
    light.transform:SetParent(parent.transform, false)
    light.transform.localPosition = Vector3.New(0, 3, 0)
    light.transform.localEulerAngles = Vector3.New(90, 0, 0)
    local camera = light:AddComponent("Camera")
    camera.orthographic = true
    camera.orthographicSize = SHADOW_VIEW
    camera.nearClipPlane = 0.5
    camera.farClipPlane = 4
    camera.clearFlags = "SolidColor"
    camera.backgroundColor = Color.New(1, 1, 1, 1)  -- the far plane: no caster
    camera.cullingMask = CASTER_BIT
    camera.depth = -2  -- before the stage camera, which shows the shadow
    local projector = light:AddComponent("Projector")
    projector.orthographic = true
    projector.orthographicSize = SHADOW_VIEW
    projector.nearClipPlane = 0.5
    projector.farClipPlane = 4
    projector.ignoreLayers = CASTER_BIT
    local material = Material.New(Shader.Find("Effects/ShadowProjector"))
    material:SetFloat("_ShadowStrength", 0.5)
    material:SetFloat("_ShadowSoftness", 12)
    projector.material = material
    light:AddComponent("ShadowMapCamera"):SetProjector(projector)
end

-- A renderer's materials again with the rim-light shader: same texture and tint, a faint own rim,
-- and a TvColorFlash on its node. Returns the node, which takes the "addFlash" message.
local function rimLit(renderer)
    local materials = {}
    for i, from in ipairs(renderer.sharedMaterials) do
        local material = Material.New(Shader.Find("Effects/RimLight"))
        material.mainTexture = from.mainTexture
        material.color = from.color
        material:SetColor("_RimColor", Color.New(0.25, 0.3, 0.45, 1))
        material:SetFloat("_RimWidth", 0.2)
        materials[i] = material
    end
    renderer.sharedMaterials = materials
    renderer.node:AddComponent("TvColorFlash")
    return renderer.node
end

-- Her body (the flash lights its first part, the skin) and her hair.
local function flashers(ch)
    local nodes = { rimLit(ch.body) }
    local hairRoot = ch.character.hairRoot
    local hair = hairRoot ~= nil and hairRoot:GetComponentInChildren("SkinnedMeshRenderer") or nil
    if hair ~= nil then nodes[#nodes + 1] = rimLit(hair) end
    return nodes
end

local function play(ch)
    local nodes = flashers(ch)
    local frame = 0
    local flashes = 0
    LuaHelper.AddLuaScript(ch.node, {
        Update = function()
            frame = frame + 1
            if Time.frameCount % FRAMES_WRITTEN_EVERY == FRAMES_WRITTEN_EVERY - 1 and frame < TURN_AT * 2 then
                for _, node in ipairs(nodes) do node:SendMessage("addFlash") end
                flashes = flashes + 1
                LuaHelper.Log("Effects: a rim flash (" .. flashes .. ")")
            end
            if frame == TURN_AT then ch:Turn() end
        end,
    })
end

Effects.stage = {
    name = "effects",
    frames = 90,
    show = function(stage)
        local world = stage.world
        StageSet.Camera(world, "EffectsCamera", {
            position = Vector3.New(0, 1.35, -3.1), euler = Vector3.New(17, 0, 0), fieldOfView = 34,
            background = Color.New(0.80, 0.86, 0.93, 1), cullingMask = -1 - CASTER_BIT,
        })
        makeShadow(world)
        makeCaster(world)
        StageSet.Platform(world)
        Character.Spawn(world, function(ch)
            LuaHelper.Log("Effects: a blob shadow at her feet, her rim lit")
            play(ch)
        end, { outfit = "Dress", item = "Wand" })
    end,
}

return Effects
