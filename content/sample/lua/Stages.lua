-- The sample plays its parts as stages, one after another, each for a number of frames, so every
-- part has the screen to itself and shows in the frames a headless run writes. A stage is a
-- table { name = "dressing", frames = 120, show = function(stage) end, hide = function(stage) end }
-- (hide is optional). While it plays it owns two roots, destroyed when it ends:
--   stage.world  a root node for 3D content (the stage brings its own camera)
--   stage.ui     a full-screen RectTransform under the canvas
-- Each stage logs "Stage <name>: frames A-B" when it starts. The last stage stays on screen.
local Stages = {}

local queue = {}

function Stages.Add(stage)
    assert(type(stage) == "table" and type(stage.name) == "string", "Stages.Add: a stage needs a name")
    assert(type(stage.show) == "function", "Stages.Add: the stage " .. stage.name .. " has no show")
    assert((stage.frames or 0) >= 1, "Stages.Add: the stage " .. stage.name .. " needs frames >= 1")
    queue[#queue + 1] = stage
end

-- The number of frames all stages take together.
function Stages.TotalFrames()
    local total = 0
    for _, stage in ipairs(queue) do total = total + stage.frames end
    return total
end

local function makeRoots(stage)
    stage.world = Node.New("Stage " .. stage.name)
    local ui = Node.New("Stage " .. stage.name .. " UI")
    local rect = ui:AddComponent("RectTransform")
    local canvas = Node.FindWithTag("Canvas")
    if canvas ~= nil then
        rect:SetParent(canvas.transform, false)
    end
    rect.anchorMin = Vector2.New(0, 0)
    rect.anchorMax = Vector2.New(1, 1)
    rect.offsetMin = Vector2.New(0, 0)
    rect.offsetMax = Vector2.New(0, 0)
    stage.ui = ui
end

-- A stage that fails to show or hide is logged and skipped; the ones after it still play.
local function call(stage, what)
    local fn = stage[what]
    if fn == nil then return end
    local ok, err = pcall(fn, stage)
    if not ok then
        LuaHelper.LogError("Stage " .. stage.name .. ": " .. what .. " failed: " .. tostring(err))
    end
end

local function start(stage)
    local first = Time.frameCount
    LuaHelper.Log(string.format("Stage %s: frames %d-%d", stage.name, first, first + stage.frames - 1))
    makeRoots(stage)
    call(stage, "show")
end

local function finish(stage)
    call(stage, "hide")
    Node.Destroy(stage.world)
    Node.Destroy(stage.ui)
    stage.world, stage.ui = nil, nil
end

-- Plays the stages added so far, from the next frame on.
function Stages.Run()
    local index, left = 0, 0
    LuaHelper.AddLuaScript(Node.New("Stages"), {
        Update = function()
            left = left - 1
            if left > 0 then return end
            if index == #queue then
                if left == 0 and index > 0 then
                    LuaHelper.Log("Stages: all played, " .. queue[index].name .. " stays on screen")
                end
                return
            end
            if index >= 1 then finish(queue[index]) end
            index = index + 1
            left = queue[index].frames
            start(queue[index])
        end,
    })
end

return Stages
