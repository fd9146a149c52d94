-- Cameras, materials and the animator from scripts.
local cases = {}

local function near(a, b, eps)
  eps = eps or 1e-3
  if type(a) == "number" then return math.abs(a - b) <= eps end
  return math.abs(a.x - b.x) <= eps and math.abs(a.y - b.y) <= eps and math.abs((a.z or 0) - (b.z or 0)) <= eps
end

local function expect_near(actual, expected, label)
  expect(near(actual, expected), (label or "value") .. ": expected " .. tostring(expected) .. ", got " ..
    tostring(actual))
end

function cases.camera_matrices_and_points()
  local node = Node.New("Main Camera")
  node.tag = "MainCamera"
  local camera = node:AddComponent("Camera")
  expect(Camera.main:Equals(camera))
  expect_near(camera.aspect, 800 / 600)
  expect_eq(camera.pixelWidth, 800)

  -- The camera looks along +z in the world and down -z in camera space.
  local view = camera.worldToCameraMatrix
  expect_near(view:MultiplyPoint3x4(Vector3(0, 0, 5)), Vector3(0, 0, -5), "view flips z")
  local projection = camera.projectionMatrix
  expect_near(projection:Get(3, 2), -1, "perspective w = -z")
  local centre = camera:WorldToScreenPoint(Vector3(0, 0, 10))
  expect_near(centre, Vector3(400, 300, 10), "centre of the screen")
  local back = camera:ScreenToWorldPoint(Vector3(100, 450, 7))
  expect_near(camera:WorldToScreenPoint(back), Vector3(100, 450, 7), "screen round trip")
  local viewport = camera:WorldToViewportPoint(Vector3(0, 0, 10))
  expect_near(viewport, Vector3(0.5, 0.5, 10))

  local ray = camera:ScreenPointToRay(Vector3(400, 300, 0))
  expect_near(ray.direction, Vector3(0, 0, 1), "ray through the centre")
  expect_near(ray.origin.z, camera.nearClipPlane)

  -- Moving the camera moves the view.
  node.transform.position = Vector3(0, 0, -10)
  expect_near(camera:WorldToScreenPoint(Vector3(0, 0, 0)), Vector3(400, 300, 10))

  camera.orthographic = true
  camera.orthographicSize = 5
  local corner = camera:WorldToScreenPoint(Vector3(5 * 800 / 600, 5, 0))
  expect_near(corner, Vector3(800, 600, 10), "orthographic corner")

  local second = Node.New("Second"):AddComponent("Camera")
  second.depth = -1
  local all = Camera.allCameras
  expect_eq(#all, 2)
  expect(all[1]:Equals(second), "allCameras by depth")
  node:SetActive(false)
  expect(Camera.main == nil, "no enabled main camera")
end

function cases.materials_and_renderers()
  local shader = Shader.Find("Unlit/Texture")
  local material = Material.New(shader)
  material:SetFloat("_Cutoff", 0.5)
  expect_eq(material:GetFloat("_Cutoff"), 0.5)
  material:SetColor("_Color", Color(0, 1, 0, 1))
  expect_eq(material.color.g, 1)
  material:SetTextureScale("_MainTex", Vector2(2, 3))
  expect_eq(material:GetTextureScale("_MainTex").y, 3)
  local id = Shader.PropertyToID("_Cutoff")
  expect_eq(material:GetFloat(id), 0.5)

  local renderer = Node.New("Mesh"):AddComponent("MeshRenderer")
  renderer.sharedMaterial = material
  expect(renderer.sharedMaterial:Equals(material))
  local own = renderer.material
  expect(not own:Equals(material), "material gives the renderer its own copy")
  own:SetFloat("_Cutoff", 0.9)
  expect_eq(material:GetFloat("_Cutoff"), 0.5)
  expect(renderer.node:GetComponent("Renderer"):Equals(renderer))
end

function cases.animator_parameters()
  local animator = Node.New("Hero"):AddComponent("Animator")
  expect_eq(Animator.StringToHash("Run"), Animator.StringToHash("Run"))
  -- Without a controller every parameter is undeclared: reported, ignored, read as zero.
  animator:SetBool("Run", true)
  expect_eq(animator:GetBool("Run"), false)
  animator.speed = 2
  expect_eq(animator.speed, 2)
end

function cases.animation_player_without_clips()
  local player = Node.New("Hero"):AddComponent("Animation")
  expect_eq(player.playAutomatically, true)
  expect_eq(player:Play(), false, "no default clip")
  expect_eq(player:Play("wave"), false, "no clip of that name")
  expect_eq(player.isPlaying, false)
  player.playAutomatically = false
  expect_eq(player.playAutomatically, false)
end

function cases.meshes_built_by_scripts()
  local mesh = Mesh.New()
  mesh.vertices = { Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0) }
  mesh.uv = { Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) }
  mesh.triangles = { 0, 1, 2, 0, 2, 3 }
  expect_eq(mesh.vertexCount, 4)
  expect_eq(mesh.subMeshCount, 1)
  mesh.subMeshCount = 2
  mesh:SetTriangles({ 3, 2, 1 }, 1)
  expect_eq(#mesh:GetTriangles(1), 3)
  expect_eq(mesh:GetTriangles(1)[1], 3, "vertex indices are the data, zero-based")
  expect_eq(#mesh.triangles, 9)
  mesh:RecalculateNormals()
  expect_near(mesh.normals[1], Vector3(0, 0, -1), "clockwise faces -z")
  expect_error("out of bounds", function() mesh:SetTriangles({ 0, 1, 4 }, 0) end)
  expect_error("whole triangles", function() mesh:SetTriangles({ 0, 1 }, 0) end)
  expect_error("out of range", function() mesh:GetTriangles(5) end)

  local node = Node.New("Quad")
  local filter = node:AddComponent("MeshFilter")
  filter.sharedMesh = mesh
  expect(filter.sharedMesh:Equals(mesh))
  local skinned = Node.New("Body"):AddComponent("SkinnedMeshRenderer")
  skinned.sharedMesh = mesh
  skinned.bones = { node.transform }
  skinned.rootBone = node.transform
  expect(skinned.sharedMesh:Equals(mesh))
  expect(skinned.bones[1]:Equals(node.transform))
end

function cases.animator_plays_a_bundled_controller()
  local bundle = AssetBundle.LoadFromFile(TEST_TEMP_DIR .. "/hero.bundle")
  require_ok(bundle, "LoadFromFile failed")
  local hero = Node.Instantiate(bundle:LoadAsset("Hero"))
  local animator = hero:GetComponent("Animator")
  local arm = hero.transform:Find("arm")
  animator:Play("wave")
  animator:Update(0.5)
  expect_near(arm.localEulerAngles.z, 45, "halfway through the wave")
  expect_eq(animator.runtimeAnimatorController.animationClips[1].length, 1)
  animator:Play("wave", 0, 0)
  expect_near(arm.localEulerAngles.z, 0)
  animator:Play("fly")  -- unknown: a warning, nothing changes
  animator:Update(0.25)
  expect_near(arm.localEulerAngles.z, 22.5)
end

function cases.audio_calls_are_recorded()
  local node = Node.New("Speaker")
  local source = node:AddComponent("AudioSource")
  source.clip = "theme"
  source.loop = true
  source.volume = 3
  expect_eq(source.volume, 1, "volume is clamped")
  source:Play()
  expect(source.isPlaying)
  source:PlayOneShot("click", 0.5)
  source:Stop()
  expect(not source.isPlaying)
  AudioListener.volume = 0.5
  expect_eq(AudioListener.volume, 0.5)
end

return cases
