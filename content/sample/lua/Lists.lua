-- Three recycled lists from the "ui" bundle's PanelLists: ten thousand rows through a pool of a
-- dozen items, a paged horizontal list that centres on a page and steps with Next/Previous, and
-- an elastic list shorter than its view that springs back when pulled.
local Panel = require("Panel")
local Lists = {}

local SEASONS = { "春", "夏", "秋", "冬" }
local PAGES = { "第一页", "第二页", "第三页", "第四页", "第五页" }

local function setLabel(item, text)
    LuaHelper.GetChildText(item.transform, "Label").text = text
end

local function fillRows(rows)
    local bound = 0
    rows.changeCallback = function(item, index)
        bound = bound + 1
        setLabel(item, string.format("%05d  %s之花 第%d行", index, SEASONS[(index - 1) % 4 + 1], index))
    end
    rows:RefreshList()
    return function() return bound end
end

local function fillPages(pages)
    pages.changeCallback = function(item, index) setLabel(item, PAGES[index]) end
    pages.onCenter = function(index) LuaHelper.Log("Lists: page " .. index .. " centred") end
    pages:RefreshList()
end

local function fillShort(short)
    short.changeCallback = function(item, index) setLabel(item, "短表 " .. index) end
    short:RefreshList()
end

-- Loads the panel, fills its lists and plays them a little, as a player would.
function Lists.Show(parent)
    Panel.Open("PanelLists", function(panel)
        local rows = LuaHelper.GetChildScrollRect(panel.transform, "Rows")
        local pages = LuaHelper.GetChildScrollRect(panel.transform, "Pages")
        local short = LuaHelper.GetChildScrollRect(panel.transform, "Short")
        local rowsBound = fillRows(rows)
        fillPages(pages)
        fillShort(short)
        local pool = panel.transform:Find("Rows/Viewport/Content").childCount
        LuaHelper.Log(string.format("Lists: %d rows through %d items", rows.totalCount, pool))
        coroutine.start(function()
            rows.velocity = Vector2.New(0, 4000)
            short.content.anchoredPosition = Vector2.New(0, -80)
            LuaHelper.Log("Lists: next page " .. pages:Next())
            coroutine.wait(0.5)
            LuaHelper.Log("Lists: next page " .. pages:Next())
            coroutine.wait(0.5)
            LuaHelper.Log("Lists: previous page " .. pages:Previous())
            LuaHelper.Log(string.format("Lists: rows bound %d times, the short list back at %d",
                rowsBound(), math.floor(short.content.anchoredPosition.y + 0.5)))
        end)
    end, parent)
end

return Lists
