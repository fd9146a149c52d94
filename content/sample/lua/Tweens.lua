-- The value tweens from the "ui" bundle's PanelTweens: a score that counts up, a reel of four
-- slots that spins to a chosen symbol, and a ship that plays a queue of moves and turns round a
-- square, each step starting when the one before it finishes.
local Panel = require("Panel")
local Tweens = {}

local SYMBOLS = { "星", "月", "花", "云", "风" }

local function countScore(panel, to)
    local score = LuaHelper.GetChildTweenNumber(panel.transform, "Score/Value")
    score.from, score.to = 0, to
    score.onFinished = function() LuaHelper.Log("Tweens: the score reached " .. score.value) end
    score:ResetToBeginning()
    score:PlayForward()
end

-- The reel's indices count from 0 and grow upwards; at rest the middle slot shows the index
-- scrollCount + 1, so the count is chosen to land there on the result.
local function spinReel(panel, result)
    local reel = panel.transform:Find("Reel").node:GetComponent("TweenScrollItem")
    local function show(item, index)
        LuaHelper.GetChildText(item, "Label").text = SYMBOLS[index % #SYMBOLS + 1]
    end
    for slot = 1, #reel.items do
        show(reel.items[slot], #reel.items - slot)
    end
    reel.onChange = show
    local steps = 15
    while (steps + 1) % #SYMBOLS ~= result - 1 do
        steps = steps + 1
    end
    reel.scrollCount = steps
    reel.onFinished = function() LuaHelper.Log("Tweens: the reel stopped on " .. SYMBOLS[result]) end
    reel:ResetToBeginning()
    reel:PlayForward()
end

-- Round the stage anticlockwise, nose first: a move along each side, then a quarter turn at the
-- corner.
local CORNERS = { { 260, -120 }, { 260, 120 }, { -260, 120 }, { -260, -120 } }

local function sailTheSquare(panel)
    local ship = panel.transform:Find("Stage/Ship").node
    local heading = 0
    local step = 0
    local function nextStep()
        step = step + 1
        local corner = math.floor((step + 1) / 2)
        local tween
        if step % 2 == 1 then
            local to = CORNERS[(corner - 1) % #CORNERS + 1]
            tween = TweenPosition.Begin(ship, 0.5, Vector3.New(to[1], to[2], 0))
        else
            tween = TweenRotation.Begin(ship, 0.25, ship.transform.localRotation)
            tween.from, tween.to = Vector3.New(0, 0, heading), Vector3.New(0, 0, heading + 90)
            heading = (heading + 90) % 360
        end
        tween.method = "EaseInOut"
        if step <= 2 * #CORNERS then
            tween.onFinished = nextStep
        else
            tween.onFinished = function() LuaHelper.Log("Tweens: the ship sailed round, " .. step .. " steps") end
        end
    end
    nextStep()
end

function Tweens.Show(parent)
    Panel.Open("PanelTweens", function(panel)
        countScore(panel, 9876)
        spinReel(panel, 3)
        sailTheSquare(panel)
    end, parent)
end

return Tweens
