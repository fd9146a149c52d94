/*
 * Writes the small starter game from a table of texts built into the program. WriteNewGame puts
 * the table's entries on disk below a target directory, and StarterFiles hands out the same
 * entries as strings, so both show one and the same tree. The table is constant and nothing else
 * is shared, so the two can be called in any order.
 */
#include "tools/tvpack/NewGame.h"

#include <array>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tvpack {
namespace {

namespace fs = std::filesystem;

// One entry of the starter tree. The views point into string literals, which live as long as the
// program, so entries own nothing and the table can be constexpr.
struct StarterFile {
    // Relative with "/" separators, since WriteNewGame joins it to the target directory.
    std::string_view path;
    // The texts refer to one another by name: GameMain.lua requires game.Menu and loads PanelMenu
    // from the bundle "menu", and Menu.lua looks up BtnStart in that template. Renaming one of
    // these means changing the other texts too.
    std::string_view text;
};

// The tree docs/first-game.md walks through, file by file (a test holds the two to each other).
constexpr std::array<StarterFile, 5> kFiles = {{
    {"lua/GameMain.lua",
     R"starter(-- The entry script. The player runs this file, then calls GameMain.main() (GameMain must be a
-- global table). lua/game/Menu.lua is the module "game.Menu": require takes its path under lua/
-- with dots for the slashes and without ".lua".
local Menu = require("game.Menu")

GameMain = {}

function GameMain.main()
    LuaHelper.Log("GameMain.main: my first game starts")
    -- The resource manager loads node templates from the bundles under bundles/. Scripts start
    -- it themselves: Initialize loads the bundles' manifest, then loads may begin.
    local resources = LuaHelper.GetResManager()
    resources:Initialize("PublishAssets", function()
        resources:LoadLuaPrefab("menu", { "PanelMenu" }, function(templates)
            Menu.Show(templates[1])
        end)
    end)
end

return GameMain
)starter"},
    {"lua/game/Menu.lua",
     R"starter(-- The menu: the template PanelMenu of the "menu" bundle, made a node; this table is its script
-- object, so the node's events call the functions below, and its button calls back into Lua.
local Menu = {}
Menu.__index = Menu

function Menu:Awake()
    LuaHelper.Log("Menu.Awake: " .. self.gameObject.name)
end

function Menu:Start()
    LuaHelper.Log("Menu.Start")
end

function Menu:Update()
    self.frames = (self.frames or 0) + 1
end

function Menu:OnDestroy()
    LuaHelper.Log("Menu.OnDestroy after " .. tostring(self.frames) .. " frames")
end

function Menu.Show(template)
    local node = Node.Instantiate(template)
    local behaviour = LuaHelper.AddLuaScript(node, setmetatable({}, Menu))
    local button = node.transform:Find("BtnStart").node
    behaviour:AddClick(button, function(clicked)
        LuaHelper.Log("Menu: " .. clicked.name .. " clicked")
        Node.Destroy(node)
        LuaHelper.GetResManager():UnloadAssetBundle("menu")
    end)
    -- Headless there is no pointer to click with: press the button after half a second.
    coroutine.start(function()
        coroutine.wait(0.5)
        button:GetComponent("Button"):Press()
    end)
end

return Menu
)starter"},
    {"bundles/menu/bundle.json",
     R"starter({
  "dependencies": []
}
)starter"},
    {"bundles/menu/PanelMenu.json",
     R"starter({
  "format": 1,
  "root": {
    "name": "PanelMenu",
    "layer": 5,
    "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    "components": [
      {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 10}},
      {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 360]}},
      {"type": "GraphicRaycaster"},
      {"type": "EventSystem"}
    ],
    "children": [
      {"name": "Title", "layer": 5,
       "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 60],
                         "anchoredPosition": [0, 60]},
       "components": [
         {"type": "Text", "fields": {"text": "My first game", "fontSize": 32, "color": [1, 1, 1, 1],
                                     "alignment": "MiddleCenter"}}
       ]},
      {"id": 2, "name": "BtnStart", "layer": 5,
       "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 56],
                         "anchoredPosition": [0, -30]},
       "components": [
         {"type": "Image", "id": 3, "fields": {"color": [0.25, 0.55, 0.35, 1]}},
         {"type": "Button", "fields": {"targetGraphic": {"ref": 3}}}
       ],
       "children": [
         {"name": "Label", "layer": 5,
          "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          "components": [
            {"type": "Text", "fields": {"text": "Start", "fontSize": 24, "color": [1, 1, 1, 1],
                                        "alignment": "MiddleCenter", "raycastTarget": false}}
          ]}
       ]}
    ]
  }
}
)starter"},
    {"files/config/game.json",
     R"starter({
  "title": "My first game"
}
)starter"},
}};

}  // namespace

// Copies the views into strings the caller owns, in table order.
std::vector<std::pair<std::string, std::string>> StarterFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const StarterFile& file : kFiles) {
        files.emplace_back(std::string(file.path), std::string(file.text));
    }
    return files;
}

// Stops at the first file that fails and leaves the earlier ones on disk, so a second run on the
// same directory is refused as not empty.
BuildResult WriteNewGame(const fs::path& dir) {
    BuildResult result;
    std::error_code error;
    // A missing directory and an existing empty one both pass. is_directory has to come before
    // is_empty, because is_empty is also true for a regular file of zero bytes.
    if (fs::exists(dir, error) && !(fs::is_directory(dir, error) && fs::is_empty(dir, error))) {
        result.error = dir.string() + " already exists and is not an empty directory";
        return result;
    }
    for (const StarterFile& file : kFiles) {
        const fs::path path = dir / file.path;
        // Makes the target directory too when it is missing; for lua/game/Menu.lua it makes lua
        // and lua/game. The error code is not read here: without the directory the stream below
        // cannot open, and that is reported.
        fs::create_directories(path.parent_path(), error);
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        // Written by length, because a string_view does not promise a terminating zero.
        stream.write(file.text.data(), static_cast<std::streamsize>(file.text.size()));
        // A stream that failed to open or write stays failed, so this one test covers opening,
        // writing and flushing. Without the flush, an error on buffered text would surface only in
        // the destructor, unseen.
        if (!stream.flush()) {
            result.error = "cannot write " + path.string();
            return result;
        }
        // Counts files fully written: 5 after a complete run, fewer beside an error.
        ++result.files;
    }
    result.ok = true;
    return result;
}

}  // namespace tvpack
