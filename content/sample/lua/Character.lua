-- The sample game's dressable character, shared by every stage that shows her. The "character"
-- bundle holds the body on its skeleton, two outfits (Dress, with a ribbon on spring bones of its
-- own, and Tunic), hair with a ponytail on spring bones and a hand item (Wand);
-- content/tools/make-character.py makes them.
--
--   Character.Spawn(parent, onReady [, options])
--     parent   a Node or Transform to hang the character under (nil: the top of the scene)
--     onReady  called once with the dressed character (below), or not at all when the bundle
--              fails to load (the resource manager logs why)
--     options  outfit = "Dress" (default) or "Tunic"; hair = false leaves the hair off;
--              item = "Wand" (default) or false for empty hands
--
-- The character handed to onReady:
--   ch.node, ch.transform   her root: place and turn her with ch.transform. She stands facing -z
--                           (towards a camera at -z looking along +z: the scene's light travels
--                           along +z, so that is her lit side), feet at the root, about 1.2
--                           units tall, her head's centre at y = 1
--   ch.character            the GCharacter (Init has run; the parts are on and combined)
--   ch.animator             the Animator: states "idle" (looping) and "turn" (a full turn on the
--                           spot, 2.2 s), trigger "Turn"; the turn's events reach sendMsg as
--                           ("MSG_ANIM_STATE", "turn_back") and ("MSG_ANIM_STATE", "turn_done")
--   ch.body                 the body's SkinnedMeshRenderer, drawing the combined mesh
--   ch.outfit, ch.item      what she wears and holds
--   ch:Wear(outfit)         swaps the outfit and recombines the body mesh
--   ch:Hold(item)           mounts a hand item in her right hand; nil or false empties it
--   ch:Turn()               plays the turn once, then back to idle
--   ch:Destroy()            removes her (mounted hand items too)
local Character = {}

Character.BUNDLE = "character"
Character.OUTFITS = { "Dress", "Tunic" }
Character.ITEMS = { "Wand" }

local TEMPLATES = { "Character", "Hair", "Dress", "Tunic", "Wand" }
local RIGHT_HAND = 0

-- The loaded templates by name, kept for the life of the interpreter, and the callbacks waiting
-- for the first load.
local templates = nil
local waiting = nil

local function loaded(list)
    for i, name in ipairs(TEMPLATES) do
        if list[i] == nil or IsNull(list[i]) then
            LuaHelper.LogError("Character: the template " .. name .. " is missing from the bundle " .. Character.BUNDLE)
            return nil
        end
    end
    local byName = {}
    for i, name in ipairs(TEMPLATES) do byName[name] = list[i] end
    return byName
end

local function withTemplates(fn)
    -- Unloading the bundle with its objects takes the templates with it: load them again.
    if templates ~= nil and IsNull(templates.Character) then templates = nil end
    if templates ~= nil then
        fn(templates)
        return
    end
    if waiting ~= nil then
        waiting[#waiting + 1] = fn
        return
    end
    waiting = { fn }
    LuaHelper.GetResManager():LoadLuaPrefab(Character.BUNDLE, TEMPLATES, function(list)
        templates = loaded(list)
        local callbacks = waiting
        waiting = nil
        if templates == nil then return end
        for _, callback in ipairs(callbacks) do callback(templates) end
    end)
end

local Dressed = {}
Dressed.__index = Dressed

function Dressed:Wear(outfit)
    local template = templates[outfit]
    assert(template ~= nil and outfit ~= "Character" and outfit ~= "Hair",
        "Character:Wear: no outfit named " .. tostring(outfit))
    self.character:AddPart(outfit, GCharacterPart.DRESS, 0, template)
    self.character:Combine()
    self.outfit = outfit
end

function Dressed:Hold(item)
    if not item then
        self.character:RemovePart(GCharacterPart.HAND)
        self.item = nil
        return
    end
    local template = templates[item]
    assert(template ~= nil, "Character:Hold: no item named " .. tostring(item))
    self.character:AddPart(item, GCharacterPart.HAND, RIGHT_HAND, template)
    self.item = item
end

function Dressed:Turn()
    self.animator:SetTrigger("Turn")
end

function Dressed:Destroy()
    if not IsNull(self.node) then Node.Destroy(self.node) end
end

local function build(parent, byName, options)
    local node = Node.Instantiate(byName.Character)
    node.name = "Character"
    if parent ~= nil then
        local transform = parent.transform or parent
        node.transform:SetParent(transform, false)
    end
    -- The model faces +z; turned about, her front takes the light.
    node.transform.localRotation = Quaternion.Euler(0, 180, 0)
    local ch = setmetatable({
        node = node,
        transform = node.transform,
        character = node:GetComponent("GCharacter"),
        animator = node:GetComponent("Animator"),
    }, Dressed)
    ch.character:Init()
    ch.body = ch.character.rootSMR
    if options.hair ~= false then
        ch.character:AddPart("Hair", GCharacterPart.HAIR, 0, byName.Hair)
    end
    ch:Wear(options.outfit or "Dress")
    if options.item ~= false then
        ch:Hold(options.item or "Wand")
    end
    return ch
end

function Character.Spawn(parent, onReady, options)
    assert(type(onReady) == "function", "Character.Spawn: onReady must be a function")
    options = options or {}
    withTemplates(function(byName)
        -- The parent may have gone while the bundle loaded (its stage ended).
        if parent ~= nil and IsNull(parent) then return end
        onReady(build(parent, byName, options))
    end)
end

return Character
