-- The paint stage: a drawing board from the "paint" bundle (a Paint canvas shown by a raw image,
-- its PaintDragInput turning pointer drags into brush strokes, a new colour each stroke). The
-- script plays a player's finger: it presses on the board, drags along a path one point a frame
-- and lifts, four times, through the engine's input simulation, so the strokes come through the
-- UI event system as real drags would.
local Paint = {}

-- The strokes, in board coordinates (0..1 from the board's bottom-left corner): a sun, the sea,
-- grass along the shore and a zigzag of birds.
local function circle(cx, cy, radius, steps)
    local points = {}
    for i = 0, steps do
        local a = 2 * math.pi * i / steps
        points[#points + 1] = { cx + radius * math.cos(a), cy + radius * math.sin(a) * 0.5625 }
    end
    return points
end

local function wave(y, amplitude, steps)
    local points = {}
    for i = 0, steps do
        local x = 0.06 + 0.88 * i / steps
        points[#points + 1] = { x, y + amplitude * math.sin(x * 4 * math.pi) }
    end
    return points
end

local function zigzag(x0, x1, y, height, teeth)
    local points = {}
    for i = 0, teeth * 2 do
        local x = x0 + (x1 - x0) * i / (teeth * 2)
        points[#points + 1] = { x, y + ((i % 2 == 0) and 0 or height) }
    end
    return points
end

local STROKES = {
    circle(0.7, 0.78, 0.12, 18),
    wave(0.42, 0.04, 16),
    zigzag(0.08, 0.92, 0.2, 0.1, 8),
    zigzag(0.18, 0.42, 0.66, -0.04, 3),
}
-- Frames between the board's arrival and the first press, and between strokes.
local FIRST_PRESS = 4
local PAUSE = 2

-- Plays the strokes one pointer event a frame: press, the moves, release, a pause.
local function fingerOn(board)
    local corners = board:GetWorldCorners()  -- an overlay canvas: world is screen pixels
    local origin, size = corners[1], corners[3] - corners[1]
    local function onScreen(point)
        return Vector2.New(origin.x + point[1] * size.x, origin.y + point[2] * size.y)
    end
    local events = {}
    for _ = 1, FIRST_PRESS do events[#events + 1] = false end
    for _, stroke in ipairs(STROKES) do
        events[#events + 1] = function() Input.SimulateMouseDown(0, onScreen(stroke[1])) end
        for i = 2, #stroke do
            local point = onScreen(stroke[i])
            events[#events + 1] = function() Input.SimulateMouseMove(point) end
        end
        local last = onScreen(stroke[#stroke])
        events[#events + 1] = function() Input.SimulateMouseUp(0, last) end
        for _ = 1, PAUSE do events[#events + 1] = false end
    end
    local frame = 0
    return {
        Update = function()
            frame = frame + 1
            local event = events[frame]
            if event then event() end
            if frame == #events then
                LuaHelper.Log(string.format("Paint: %d strokes drawn on the board", #STROKES))
            end
        end,
    }
end

Paint.stage = {
    name = "paint",
    frames = 90,
    show = function(stage)
        LuaHelper.GetResManager():LoadLuaPrefab("paint", { "PaintBoard" }, function(templates)
            if templates[1] == nil then
                LuaHelper.LogError("Paint: the template PaintBoard did not load")
                return
            end
            if IsNull(stage.ui) then return end  -- the stage ended while it loaded
            local ui = Node.Instantiate(templates[1])
            ui.transform:SetParent(stage.ui.transform, false)
            local board = ui.transform:Find("Board")
            LuaHelper.AddLuaScript(ui, fingerOn(board))
        end)
    end,
}

return Paint
