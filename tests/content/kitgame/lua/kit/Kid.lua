-- The kid: the imported body model made a GCharacter from the script, then dressed with a vest
-- (merged into the body), a ponytail on spring bones (under the head) and a wand in her hand.
local Log = require "kit.Log"

local Kid = {}

-- The first node called name anywhere under t.
local function deep(t, name)
  for i = 0, t.childCount - 1 do
    local c = t:GetChild(i)
    if c.name == name then return c end
    local found = deep(c, name)
    if found then return found end
  end
  return nil
end
Kid.deep = deep

local function find(root, path)
  local t = root.transform:Find(path)
  if t == nil then Log.error("kid: no node %s", path) end
  return t
end

function Kid.Build(bundle, parent)
  local kid = Node.Instantiate(bundle:LoadAsset("models/kid.gltf", "Node"), parent.transform)
  local body = find(kid, "Body").node:GetComponent("SkinnedMeshRenderer")
  body.sharedMaterials = { bundle:LoadAsset("rim.mat", "Material") }
  -- The rim flash sits beside the body's renderer.
  body.node:AddComponent("TvColorFlash")
  kid:AddComponent("Swaykit.BoneManager")

  local character = kid:AddComponent("GCharacter")
  character.boneRoot = find(kid, "Root")
  character.hairRoot = find(kid, "Root/Hips/Spine/Head")
  character.handRoots = { find(kid, "Root/Hips/Spine/HandR") }
  character.rootSMR = body
  character:Init()

  -- The vest is the imported model as it is, given a material on a copy the character reads.
  local vest = Node.Instantiate(bundle:LoadAsset("models/vest.gltf", "Node"))
  vest:GetComponentInChildren("SkinnedMeshRenderer").sharedMaterials = { bundle:LoadAsset("vest.mat", "Material") }
  character:AddPart("vest", GCharacterPart.UPPER, 0, vest)
  Node.Destroy(vest)
  character:AddPart("ponytail", GCharacterPart.HAIR, 0, bundle:LoadAsset("Ponytail", "Node"))
  character:AddPart("wand", GCharacterPart.HAND, 0, bundle:LoadAsset("models/wand.gltf", "Node"))
  character:Combine()
  local mesh = body.sharedMesh
  Log.info("kid dressed: %d sub-meshes, %d bones, %d materials", mesh.subMeshCount, #body.bones,
    #body.sharedMaterials)

  local wand = find(kid, "Root/Hips/Spine/HandR"):GetChild(0)
  if wand ~= nil then
    wand.node:GetComponentInChildren("MeshRenderer").sharedMaterials = { bundle:LoadAsset("wand.mat", "Material") }
    Log.info("wand mounted under %s", wand.parent.name)
  end

  -- The import's controller only loops the clip; ours adds the cutscene's "State" and "SubState".
  local animator = kid:GetComponent("Animator")
  animator.runtimeAnimatorController = bundle:LoadAsset("kid.controller", "RuntimeAnimatorController")
  Log.info("animator: %s", tostring(animator.runtimeAnimatorController))
  return { node = kid, character = character, body = body, animator = animator,
           tail = deep(kid.transform, "TailC") }
end

return Kid
