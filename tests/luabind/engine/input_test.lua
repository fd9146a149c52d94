-- Scripted input: what a script queues with Input.Simulate... reaches every reader, the UI event
-- system included, at the start of the next frame.
local cases = {}

function cases.keys_and_axes_apply_in_the_next_frame()
  Input.SimulateKeyDown("space")
  Input.SimulateAxis("Vertical", -0.5)
  expect_eq(Input.pendingEventCount, 2)
  expect(not Input.GetKey("space"), "queued, not applied yet")
  step_frames(1)
  expect(Input.GetKeyDown("space") and Input.GetKey(KeyCode.Space))
  expect_eq(Input.GetAxis("Vertical"), -0.5)
  Input.SimulateKeyUp(KeyCode.Space)
  step_frames(1)
  expect(Input.GetKeyUp("space") and not Input.GetKey("space"))
  step_frames(1)
  expect(not Input.GetKeyUp("space"), "up holds for one frame")
  expect_eq(Input.GetAxis("Vertical"), -0.5, "an explicit axis stays")

  Input.SimulateKeyDown("right")
  step_frames(1)
  Input.SimulateAxis("Vertical", 0)
  Input.ResetInputAxes()
  expect_eq(Input.GetAxis("Horizontal"), 1, "the arrow keys drive the built-in axis")
end

function cases.the_gyroscope_is_driven_by_scripted_readings()
  expect(not Input.gyro.enabled)
  Input.SimulateGyro({ enabled = true, rotationRateUnbiased = Vector3.New(0, 1.5, 0) })
  expect(not Input.gyro.enabled, "queued, not applied yet")
  step_frames(1)
  expect(Input.gyro.enabled)
  expect_eq(Input.gyro.rotationRateUnbiased.y, 1.5)
  Input.SimulateGyro({ attitude = Quaternion.Euler(0, 90, 0) })
  step_frames(1)
  expect(Input.gyro.enabled, "fields left out keep their values")
  expect_eq(Input.gyro.rotationRateUnbiased.y, 1.5)
  expect(math.abs(Input.gyro.attitude:ToEulerAngles().y - 90) < 0.01)
  expect_error("table expected", function() Input.SimulateGyro(3) end)
end

function cases.mistakes_are_errors()
  expect_error("unknown key name 'spacebar'", function() Input.SimulateKeyDown("spacebar") end)
  expect_error("is not a KeyCode", function() Input.SimulateKeyUp(100000) end)
  expect_error("mouse button 7 is not 0..6", function() Input.SimulateMouseDown(7, Vector2.zero) end)
  expect_eq(Input.pendingEventCount, 0, "nothing was queued")
end

function cases.text_touch_and_scroll()
  Input.SimulateText("hi")
  Input.SimulateTouchBegin(4, Vector2.New(30, 40))
  Input.SimulateScroll(Vector2.New(0, 2))
  step_frames(1)
  expect_eq(Input.inputString, "hi")
  expect_eq(Input.touchCount, 1)
  local touch = Input.GetTouch(0)
  expect_eq(touch.fingerId, 4)
  expect_eq(touch.phase, TouchPhase.Began)
  expect_eq(Input.mouseScrollDelta.y, 2)
  Input.SimulateTouchMove(4, Vector2.New(35, 40))
  step_frames(1)
  expect_eq(Input.GetTouch(0).deltaPosition.x, 5)
  Input.SimulateTouchEnd(4, Vector2.New(35, 40))
  step_frames(1)
  expect_eq(Input.GetTouch(0).phase, TouchPhase.Ended)
  step_frames(1)
  expect_eq(Input.touchCount, 0)
end

-- A button on an overlay canvas, clicked where it is drawn: world space is screen pixels.
function cases.a_simulated_click_presses_the_button_under_the_mouse()
  local canvasNode = Node.New("Canvas")
  canvasNode:AddComponent("RectTransform")
  canvasNode:AddComponent("Canvas")
  canvasNode:AddComponent("GraphicRaycaster")
  Node.New("EventSystem"):AddComponent("EventSystem")
  local node = Node.New("Ok")
  local rect = node:AddComponent("RectTransform")
  rect:SetParent(canvasNode.transform, false)
  rect.sizeDelta = Vector2.New(100, 40)
  rect.anchoredPosition = Vector2.New(-200, 0)
  node:AddComponent("Image")
  local button = node:AddComponent("Button")
  local clicks = 0
  button.onClick:AddListener(function() clicks = clicks + 1 end)
  step_frames(1)

  local corners = rect:GetWorldCorners()
  local middle = (corners[1] + corners[3]) / 2
  expect_eq(middle.x, 200, "800 wide, centred, moved 200 left")
  local function click(point)
    Input.SimulateMouseMove(point)
    Input.SimulateMouseDown(0, point)
    step_frames(1)
    Input.SimulateMouseUp(0, point)
    step_frames(1)
  end
  click(Vector2.New(middle.x, middle.y))
  expect_eq(clicks, 1)
  click(Vector2.New(middle.x + 60, middle.y))
  expect_eq(clicks, 1, "beside the button")
  expect(Input.GetMouseButtonUp(0) and Input.mousePosition.x == middle.x + 60)
end

return cases
