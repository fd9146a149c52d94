-- UI controls and their events with plain Lua functions as listeners.
local cases = {}

local function control(kind)
  local canvasNode = Node.New("Canvas")
  canvasNode:AddComponent("RectTransform")
  canvasNode:AddComponent("Canvas")
  local node = Node.New(kind)
  node:AddComponent("RectTransform")
  node.transform:SetParent(canvasNode.transform, false)
  node:AddComponent("Image")
  return node:AddComponent(kind), node
end

function cases.button_click_listener()
  local button = control("Button")
  local clicks = 0
  local id = button.onClick:AddListener(function() clicks = clicks + 1 end)
  expect_eq(button.onClick.listenerCount, 1)
  button:Press()
  button.onClick:Invoke()
  expect_eq(clicks, 2)

  button.interactable = false
  button:Press()
  expect_eq(clicks, 2, "a disabled button does not click")
  button.interactable = true

  expect(button.onClick:RemoveListener(id))
  button:Press()
  expect_eq(clicks, 2)
  expect_error("a function expected", function() button.onClick:AddListener(nil) end)
end

function cases.listener_errors_are_logged_and_others_run()
  local button = control("Button")
  local ran = false
  button.onClick:AddListener(function() error("boom") end)
  button.onClick:AddListener(function() ran = true end)
  button:Press()
  expect(ran, "the second listener still runs")
end

function cases.event_of_a_destroyed_control()
  local button, node = control("Button")
  local onClick = button.onClick
  Node.DestroyImmediate(node)
  expect_error("destroyed", function() onClick:AddListener(function() end) end)
end

function cases.slider_and_toggle_report_values()
  local slider = control("Slider")
  local seen = {}
  slider.onValueChanged:AddListener(function(v) seen[#seen + 1] = v end)
  slider.minValue = 0
  slider.maxValue = 10
  slider.wholeNumbers = true
  slider.value = 3.6
  slider.value = 4 -- unchanged after rounding: no report
  slider:SetValueWithoutNotify(7)
  expect_eq(seen, { 4 })
  expect_eq(slider.value, 7)

  local toggle = control("Toggle")
  local states = {}
  toggle.onValueChanged:AddListener(function(on) states[#states + 1] = on end)
  toggle.isOn = true
  toggle.isOn = false
  expect_eq(states, { true, false })
end

function cases.graphics_and_text()
  local canvasNode = Node.New("Canvas")
  canvasNode:AddComponent("RectTransform")
  canvasNode:AddComponent("Canvas")
  local label = canvasNode:AddComponent("Text")
  label.text = "Score"
  label.fontSize = 24
  label.alignment = TextAnchor.MiddleCenter
  expect_eq(label.fontSize, 24)
  expect_eq(label.alignment, TextAnchor.MiddleCenter)
  expect(canvasNode:GetComponent("Graphic"):Equals(label))

  local imageNode = Node.New("Icon")
  local image = imageNode:AddComponent("Image")
  image.type = ImageType.Filled
  image.fillAmount = 0.25
  expect_eq(image.fillAmount, 0.25)
  local texture = Texture2D.New(4, 4)
  image.sprite = Sprite.Create(texture, { x = 0, y = 0, width = 4, height = 4 }, Vector2(0.5, 0.5))
  expect_eq(image.sprite.rect.width, 4)
  local raw = Node.New("Raw"):AddComponent("RawImage")
  raw.texture = texture
  expect(raw.texture:Equals(texture))
end

return cases
