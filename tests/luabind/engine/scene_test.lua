-- Nodes, transforms and components as a game script uses them, through the real frame loop.
local cases = {}

local function near(a, b, eps)
  eps = eps or 1e-4
  if type(a) == "number" then return math.abs(a - b) <= eps end
  for _, k in ipairs({ "x", "y", "z", "w" }) do
    if a[k] ~= nil and math.abs(a[k] - b[k]) > eps then return false end
  end
  return true
end

local function expect_near(actual, expected, label)
  if not near(actual, expected) then
    expect(false, (label or "value") .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual))
  end
end

function cases.nodes_parent_and_find_by_path()
  local root = Node.New("Level")
  local player = Node.New("Player")
  local hand = Node.New("Hand")
  player.transform:SetParent(root.transform)
  hand.transform:SetParent(player.transform, false)

  expect_eq(root.transform.childCount, 1)
  expect(root.transform:GetChild(0):Equals(player.transform), "GetChild is zero-based")
  expect(root.transform:GetChild(1) == nil, "out of range reads nil")
  expect(root.transform:Find("Player/Hand"):Equals(hand.transform))
  expect(root.transform:Find("Player/Foot") == nil)
  expect(Node.Find("Level/Player/Hand"):Equals(hand))
  expect(Node.Find("Hand"):Equals(hand))
  expect(hand.transform.parent:Equals(player.transform))
  expect(hand.transform.node:Equals(hand), "t.node")
  expect_eq(hand.transform.root.node.name, "Level")

  -- Keeping world placement versus keeping local values.
  root.transform.position = Vector3(10, 0, 0)
  local item = Node.New("Item")
  item.transform.position = Vector3(1, 2, 3)
  item.transform:SetParent(root.transform)
  expect_near(item.transform.position, Vector3(1, 2, 3), "world kept")
  expect_near(item.transform.localPosition, Vector3(-9, 2, 3), "local follows")
  local other = Node.New("Other")
  other.transform.localPosition = Vector3(1, 2, 3)
  other.transform:SetParent(root.transform, false)
  expect_near(other.transform.position, Vector3(11, 2, 3), "local kept")

  player:SetActive(false)
  expect_eq(player.activeSelf, false)
  expect_eq(hand.activeInHierarchy, false)
  expect(Node.Find("Hand") == nil, "Find skips inactive nodes")
  expect_error("read-only", function() player.activeSelf = true end)
end

function cases.components_by_type_name()
  local node = Node.New("Eye")
  local camera = node:AddComponent("Camera")
  require_ok(camera, "AddComponent returned nil")
  expect_eq(tostring(camera), "Camera: Eye")
  expect(node:GetComponent("Camera"):Equals(camera))
  expect(node:GetComponent("Behaviour"):Equals(camera), "a base class name finds the derived component")
  expect(node:GetComponent("Transform"):Equals(node.transform))
  expect(node:GetComponent("Text") == nil)
  expect(camera.transform:GetComponent("Camera"):Equals(camera))
  expect_eq(#node:GetComponents("Component"), 2)

  -- Reflected fields with their access.
  camera.fieldOfView = 45
  expect_eq(camera.fieldOfView, 45)
  camera.clearFlags = "SolidColor"
  expect_eq(camera.clearFlags, CameraClearFlags.SolidColor)
  expect_error("is not one of", function() camera.clearFlags = "Sky" end)
  expect_error("read-only", function() camera.isActiveAndEnabled = false end)
  expect_error("has no property", function() camera.fov = 1 end)

  expect_error("no component type named 'Nope'", function() node:AddComponent("Nope") end)
  expect_error("abstract", function() node:AddComponent("Behaviour") end)

  -- Children and parents by name.
  local child = Node.New("Lens")
  child.transform:SetParent(node.transform)
  local source = child:AddComponent("AudioSource")
  expect(node:GetComponentInChildren("AudioSource"):Equals(source))
  expect(child:GetComponentInParent("Camera"):Equals(camera))
end

function cases.destroyed_objects_read_as_gone()
  local node = Node.New("Doomed")
  local camera = node:AddComponent("Camera")
  local t = node.transform
  Node.Destroy(node)
  expect(not IsNull(node), "Destroy takes effect at the end of the frame")
  step_frames(1)
  expect(IsNull(node))
  expect(IsNull(camera))
  expect(IsNull(t))
  expect(node:Equals(nil))
  expect_error("destroyed", function() return node.name end)
  expect_error("destroyed", function() node:SetActive(true) end)
  expect(Node.Find("Doomed") == nil)

  local now = Node.New("Now")
  local light = now:AddComponent("AudioListener")
  Node.DestroyImmediate(light)
  expect(IsNull(light))
  expect(not IsNull(now))
  expect(now:GetComponent("AudioListener") == nil)
end

function cases.instantiate_copies_a_tree()
  local original = Node.New("Enemy")
  local gun = Node.New("Gun")
  gun.transform:SetParent(original.transform)
  gun.transform.localPosition = Vector3(0, 1, 0)
  local source = gun:AddComponent("AudioSource")
  source.clip = "bang"
  source.volume = 0.25

  local parent = Node.New("Wave")
  local copy = Node.Instantiate(original, parent.transform)
  require_ok(copy, "Instantiate returned nil")
  expect(not copy:Equals(original))
  expect(copy.transform.parent:Equals(parent.transform))
  local copiedGun = copy.transform:Find("Gun")
  require_ok(copiedGun, "child not copied")
  local copiedSource = copiedGun.node:GetComponent("AudioSource")
  expect_eq(copiedSource.clip, "bang")
  expect_eq(copiedSource.volume, 0.25)
  copiedSource.volume = 1
  expect_eq(source.volume, 0.25, "the copy is independent")

  -- A component copies its node and gives the copy of the component.
  local sourceCopy = Node.Instantiate(source)
  expect_eq(sourceCopy.clip, "bang")
  expect(not sourceCopy.node:Equals(gun))

  -- Placed copies.
  local placed = Node.Instantiate(original, Vector3(5, 0, 0), Quaternion.Euler(0, 90, 0))
  expect_near(placed.transform.position, Vector3(5, 0, 0))
  expect_near(placed.transform.forward, Vector3(1, 0, 0))

  expect_error("nil or destroyed", function() Node.Instantiate(nil) end)
end

function cases.vectors_quaternions_and_colors_round_trip()
  local node = Node.New("Mover")
  local t = node.transform
  t.position = Vector3(1, 2, 3)
  expect_eq(getmetatable(t.position), Vector3, "reads come back as Vector3 values")
  expect_near(t.position + Vector3(1, 1, 1), Vector3(2, 3, 4))
  t.rotation = Quaternion.Euler(0, 90, 0)
  expect_near(t.eulerAngles, Vector3(0, 90, 0))
  expect_near(t.forward, Vector3(1, 0, 0))
  expect_near(t:TransformPoint(Vector3(0, 0, 1)), Vector3(2, 2, 3))
  expect_near(t:InverseTransformPoint(Vector3(2, 2, 3)), Vector3(0, 0, 1))
  t.localScale = Vector3(2, 2, 2)
  expect_near(t.lossyScale, Vector3(2, 2, 2))

  t:Rotate(Vector3(0, 1, 0), 90)
  expect_near(t.eulerAngles, Vector3(0, 180, 0), "Rotate(axis, angle)")
  t:Rotate(Vector3(0, 90, 0), Space.World)
  expect_near(t.eulerAngles, Vector3(0, 270, 0), "Rotate(euler, space)")
  t:Translate(Vector3(0, 0, 1), Space.World)
  expect_near(t.position, Vector3(1, 2, 4))
  t:LookAt(Vector3(1, 2, 10))
  expect_near(t.forward, Vector3(0, 0, 1))

  local canvas = Node.New("Canvas")
  local label = canvas:AddComponent("Text")
  label.color = Color(1, 0, 0, 0.5)
  expect_eq(getmetatable(label.color), Color)
  expect_near(label.color.a, 0.5)
  label.text = "hello"
  expect_eq(label.text, "hello")
  expect_error("Vector3 expected", function() t.position = 5 end)
end

function cases.rect_transform_fields()
  local node = Node.New("Panel")
  local rt = node:AddComponent("RectTransform")
  require_ok(rt, "no RectTransform")
  expect(node.transform:Equals(rt), "a RectTransform replaces the Transform")
  rt.sizeDelta = Vector2(100, 50)
  rt.anchoredPosition = Vector2(10, 20)
  expect_eq(rt.rect.width, 100)
  expect_eq(rt.rect.height, 50)
  expect_near(rt.anchoredPosition, Vector2(10, 20))
  expect_eq(#rt:GetWorldCorners(), 4)
end

function cases.debug_log_and_time()
  Debug.Log("hello from lua")
  Debug.LogWarning(42)
  Debug.LogError({} ~= nil)
  local before = Time.frameCount
  step_frames(2, 0.5)
  expect_eq(Time.frameCount, before + 2)
  expect_near(Time.deltaTime, 1 / 3, 1e-5) -- clamped to maximumDeltaTime
  Time.timeScale = 0.5
  step_frames(1, 0.1)
  expect_near(Time.deltaTime, 0.05)
  expect_near(Time.unscaledDeltaTime, 0.1)
  expect_eq(Screen.width, 800)
  expect_eq(Screen.height, 600)
  expect_eq(Application.persistentDataPath, TEST_TEMP_DIR)
  expect_eq(Application.platform, RuntimePlatform.Desktop)
end

return cases
