-- "The kit tour": a second game built on the component kit from its documentation alone. One
-- bundle holds a stage (a camera that flies a curve in a cutscene, a blob shadow, a turntable
-- with the screenshot camera), a HUD (talk line, counter, banner, a recycling list, a pause panel)
-- and a kid assembled from glTF parts. A scripted timeline plays it all headless and logs what
-- each component did, so the log is the test's evidence.
local Log = require "kit.Log"
local Kid = require "kit.Kid"

GameMain = {}

local state = { messages = {}, anim = 0 }
GameMain.state = state

-- The kit's messages: cutscenes and animation events call the global sendMsg.
function sendMsg(name, text)
  if name == "MSG_ANIM_STATE" then
    state.anim = state.anim + 1
    if state.anim <= 3 then Log.info("anim event %s (%d)", tostring(text), state.anim) end
    return
  end
  state.messages[#state.messages + 1] = name
  Log.info("msg %s %s (timeScale %.2f)", name, text and ("'" .. text .. "'") or "-", Time.timeScale)
  if name == "CUTSCENE_TALK" and state.typer then state.typer:SetText(text) end
  if name == "CUTSCENE_END" then state.introDone = true end
end

local function waitUntil(cond, seconds)
  local deadline = Time.unscaledTime + seconds
  while not cond() do
    if Time.unscaledTime > deadline then return false end
    coroutine.step()
  end
  return true
end

-- Where each part of the tour starts, to find it among the PNG frames.
local function phase(name) Log.info("phase %s from frame %d", name, Time.frameCount) end

local function v3(v) return string.format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z) end

function GameMain.main()
  Log.info("start")
  coroutine.start(GameMain.Play)
end

function GameMain.Load()
  local bundle = AssetBundle.LoadFromFile(AppConst.ReleasePathRoot .. "kit")
  if not bundle then
    Log.error("bundle 'kit' did not load")
    return nil
  end
  return bundle
end

function GameMain.Play()
  EventDispatcher.DispatchEvent(GameEvent.LOADING_START)
  local bundle = GameMain.Load()
  if not bundle then return end
  local stage = Node.Instantiate(bundle:LoadAsset("Stage", "Node"))
  GameMain.stage = stage
  GameMain.bundle = bundle
  local hud = Node.Instantiate(bundle:LoadAsset("Hud", "Node"))
  state.talk = LuaHelper.GetChildText(hud.transform, "Talk")
  state.typer = state.talk.node:GetComponent("TypeWriterEffect")
  local kid = Kid.Build(bundle, stage)
  state.kid = kid
  -- The player's loading view stays over everything until the game says it is ready.
  EventDispatcher.DispatchEvent(GameEvent.LOADING_END)

  -- The blob shadow: the rig's camera feeds its projector.
  local rig = stage.transform:Find("ShadowRig").node
  rig:GetComponent("ShadowMapCamera"):SetProjector(rig:GetComponent("Projector"))

  -- The intro.
  local camera = stage.transform:Find("MainCamera")
  local cutscene = stage.transform:Find("Intro").node:GetComponent("Cutscene")
  Log.info("cutscene: %d actions over %.1f s", #cutscene.actions, cutscene.totalTime)
  phase("intro")
  cutscene:Reset()
  cutscene:Play()
  local startFrame = Time.frameCount
  -- The flight streaks a little. The effect clears startBlur before its first frame, so it is
  -- switched on a frame after the stage appeared.
  coroutine.step()
  local streak = camera.node:GetComponent("MotionBlurEffects")
  streak.startBlur = true
  streak.OffsetX = 0.5
  streak.OffsetY = 0.6
  coroutine.step(9)
  Log.info("camera flying: %s, motion blur %s x%d at %.2f", v3(camera.position), tostring(streak.startBlur),
    streak.IterationNumber, streak.Intensity)
  coroutine.step(6)
  Log.info("talk so far '%s', typing %s", state.talk.text, tostring(state.typer:IsActive()))
  if not waitUntil(function() return state.introDone end, 10) then
    Log.error("the cutscene did not end")
  end
  streak.startBlur = false
  Log.info("intro over after %d frames, camera at %s, timeScale %.2f, marker %s",
    Time.frameCount - startFrame, v3(camera.position), Time.timeScale,
    tostring(stage.transform:Find("Marker").node.activeSelf))

  GameMain.Dressing(kid, stage)
  GameMain.Hud(hud)
  GameMain.Director(stage, kid)
  GameMain.Screenshot(stage)
  GameMain.Pause(camera, hud)
  GameMain.Outro(kid, hud)
  GameMain.Wardrobe(kid, stage)
  GameMain.Paint(hud)
  Log.info("done: %d animation events", state.anim)
end

-- The kid waves (the clip's event reaches sendMsg), her ponytail swings, and she flashes.
function GameMain.Dressing(kid, stage)
  phase("dressing")
  local rest = kid.tail.position
  coroutine.step(20)
  Log.info("ponytail tip moved %.3f while she waves", Vector3.Distance(rest, kid.tail.position))
  kid.body.node:SendMessage("addFlash")
  coroutine.step(1)
  local rimWidth = kid.body.material:GetFloat("_RimWidth")
  Log.info("rim flash: width %.2f", rimWidth)
  coroutine.step(10)
  Log.info("rim flash over: width %.2f", kid.body.material:GetFloat("_RimWidth"))
end

-- A director camera cuts between the viewpoints around the kid, never to the one at her feet.
function GameMain.Director(stage, kid)
  phase("director")
  local director = stage.transform:Find("Director").node
  local switcher = director:GetComponent("CameraSwitcher")
  switcher.target = kid.node.transform:Find("Root/Hips/Spine").node
  director:SetActive(true)
  switcher:StartAutoChange()
  local visited, cuts, last = {}, 0, nil
  for _ = 1, 75 do
    coroutine.step()
    local p = director.transform.position
    for _, view in ipairs(switcher.points) do
      if Vector3.Distance(view.transform.position, p) < 0.001 and view.name ~= last then
        cuts = cuts + 1
        last = view.name
        visited[view.name] = true
      end
    end
  end
  switcher:StopAutoChange()
  director:SetActive(false)
  Log.info("director: %d cuts, View1 %s, too close %s, fov %.0f", cuts, tostring(visited.View1 == true),
    tostring(visited.TooClose == true), director:GetComponent("Camera").fieldOfView)
end

-- A cutscene made from the script: the kid rests (the animator's "State"), a sub-state is set and a
-- last line is shown, without start and end messages.
function GameMain.Outro(kid, hud)
  phase("outro")
  local before = state.anim
  local outro = Node.New("Outro"):AddComponent("Cutscene")
  outro.sendMsg = false
  outro.totalTime = 0.5
  outro.actions = {
    { name = "rest", actionType = "PlayAnimator", param = "1", startTime = 0, target = kid.node },
    { name = "sub", actionType = "SetSubAnim", param = " 2 ", startTime = 0.1, target = kid.node },
    { name = "bye", actionType = "ShowTalk", param = " Bye! ", startTime = 0.2 },
  }
  outro:Play()
  coroutine.step(60)
  Log.info("outro: State %d, SubState %d, %d animation events while resting, talk '%s'",
    kid.animator:GetInteger("State"), kid.animator:GetInteger("SubState"), state.anim - before, state.talk.text)
end

-- A paint board over everything: two strokes dragged with the mouse, each in its own colour, then
-- the canvas read back where they cross and where nothing was drawn.
function GameMain.Paint(hud)
  phase("paint")
  hud:SetActive(false)
  local board = Node.Instantiate(GameMain.bundle:LoadAsset("Board", "Node"))
  coroutine.step(2)
  local function drag(a, b)
    Input.SimulateMouseMove(a)
    Input.SimulateMouseDown(0, a)
    coroutine.step()
    for i = 1, 10 do
      Input.SimulateMouseMove(Vector2.Lerp(a, b, i / 10))
      coroutine.step()
    end
    Input.SimulateMouseUp(0, b)
    coroutine.step()
  end
  drag(Vector2.New(40, 60), Vector2.New(140, 260))
  drag(Vector2.New(140, 60), Vector2.New(40, 260))
  coroutine.step(2)
  local canvas = board.transform:Find("Canvas").node:GetComponent("RawImage").texture
  RenderTexture.active = canvas
  local probe = Texture2D.New(1, 1)
  local function at(u, v)
    probe:ReadPixels({ x = math.floor(u * canvas.width), y = math.floor(v * canvas.height), width = 1, height = 1 }, 0, 0)
    probe:Apply()
    local c = probe:GetPixel(0, 0)
    return string.format("(%.1f, %.1f, %.1f)", c.r, c.g, c.b)
  end
  -- The strokes run from (40, 60) to (140, 260) and back across on a 180 x 320 screen; the canvas
  -- covers the middle 80 %, so their crossing is the canvas's centre.
  Log.info("paint: %dx%d canvas, centre %s, corner %s", canvas.width, canvas.height, at(0.5, 0.5), at(0.05, 0.95))
  RenderTexture.active = nil
  Node.Destroy(board)
  hud:SetActive(true)
end

-- Changes of clothes and looks, and the belt that has scrolled all along.
function GameMain.Wardrobe(kid, stage)
  phase("wardrobe")
  local character, body = kid.character, kid.body
  character:RemovePart(GCharacterPart.UPPER)
  character:Combine()
  Log.info("vest off: %d sub-meshes, %d materials", body.sharedMesh.subMeshCount, #body.sharedMaterials)
  character:RemovePart(GCharacterPart.HAIR)
  coroutine.step(2)
  Log.info("ponytail off: tail %s, face %s", tostring(Kid.deep(kid.node.transform, "TailC") ~= nil),
    tostring(character:GetFace()))
  character:SetVisible(false)
  coroutine.step()
  Log.info("hidden: body %s, wand %s", tostring(body.node.activeInHierarchy and body.enabled),
    tostring(Kid.deep(kid.node.transform, "HandR"):GetChild(0).node.activeInHierarchy))
  character:SetVisible(true)
  local turntable = stage.transform:Find("Turntable")
  local rig = turntable.node:GetComponent("GStageCamera")
  rig:LookLeft()
  coroutine.step(60)
  Log.info("turntable looks left: yaw %.1f", turntable.localEulerAngles.y - 360)
  -- A baked sign: its template brings its lightmap, added after the scene's own.
  local sign = Node.Instantiate(GameMain.bundle:LoadAsset("Sign.json", "Node"), stage.transform)
  sign.transform.localPosition = Vector3.New(0.6, 0, 0.5)
  coroutine.step()
  local board = sign.transform:Find("Board").node:GetComponent("MeshRenderer")
  local light = sign:GetComponent("PrefabLightmapData")
  Log.info("sign lightmap %d, scale-offset (%.1f, %.1f, %.1f, %.1f), autoSet %s", board.lightmapIndex,
    board.lightmapScaleOffset.x, board.lightmapScaleOffset.y, board.lightmapScaleOffset.z,
    board.lightmapScaleOffset.w, tostring(light.autoSet))
  local belt = stage.transform:Find("Belt").node:GetComponent("MeshRenderer").material
  Log.info("belt offset %.2f", belt:GetTextureOffset("_MainTex").x)
end

-- The HUD's kit: a counter and a banner tween, and a list of outfits in a recycling scroll view.
function GameMain.Hud(hud)
  phase("hud")
  local score = LuaHelper.GetChildTweenNumber(hud.transform, "Score")
  score:PlayForward()
  TweenPosition.Begin(hud.transform:Find("Banner").node, 0.5, Vector3.New(0, 60, 0))
  local list = LuaHelper.GetChildScrollRect(hud.transform, "List")
  local rows = {}
  for i = 1, 40 do rows[i] = string.format("Outfit %02d", i) end
  local created, shown = 0, {}
  list.totalCount = #rows
  local showing = {}
  list.createCallback = function(item, slot)
    created = created + 1
    UIEventListener.Get(item).onClick = function(go, e)
      Log.info("clicked %s (%d clicks)", rows[showing[go]], e.clickCount)
    end
  end
  list.changeCallback = function(item, index)
    LuaHelper.GetChildText(item.transform, "Label").text = rows[index]
    shown[#shown + 1] = index
    showing[item] = index
  end
  list:RefreshList()
  Log.info("list: %d rows pooled for %d outfits, first shows %s", created, #rows, tostring(shown[1]))
  list.verticalNormalizedPosition = 0
  coroutine.step(2)
  Log.info("list scrolled to the end: last bound %s", tostring(shown[#shown]))
  -- A real click, through the event system, on the row showing outfit 38.
  for item, index in pairs(showing) do
    if index == 38 then
      local corners = item.transform:GetWorldCorners()
      local p = Vector2.New((corners[1].x + corners[3].x) / 2, (corners[1].y + corners[3].y) / 2)
      Input.SimulateMouseMove(p)
      Input.SimulateMouseDown(0, p)
      coroutine.step()
      Input.SimulateMouseUp(0, p)
      coroutine.step()
    end
  end
  -- The options: two switches in a group, a tween group filling and stretching a bar, a row of stars.
  local options = hud.transform:Find("Options")
  local heard = {}
  LuaHelper.AddToggleListener(options, "Sound", function(on) heard[#heard + 1] = "sound " .. tostring(on) end)
  LuaHelper.AddToggleListener(options, "Music", function(on) heard[#heard + 1] = "music " .. tostring(on) end)
  LuaHelper.TurnOnToggle(options, "Sound")
  LuaHelper.TurnOnToggle(options, "Music")
  local group = LuaHelper.GetChildTweenGroup(options, "")
  group:ResetToBeginning()
  group:PlayForward()
  local stars = options.node:GetComponent("NodeBar")
  stars:SetCount(2)
  coroutine.step(20)
  local power = LuaHelper.GetChildTweenFillAmount(options, "Power")
  Log.info("options: %s; music on %s; %d tweens in the group, power %.2f at scale %.1f; stars %d shown, S3 %s",
    table.concat(heard, ", "), tostring(options:Find("Music").node:GetComponent("SimpleToggle").isOn),
    #group.children, power.value,
    options:Find("Power").localScale.y, stars.count, tostring(options:Find("Stars/S3").node.activeSelf))
  -- A bird flies the intro's path with a curve tween, facing the way it goes.
  local bird = GameMain.stage.transform:Find("Bird").node
  local flight = bird:AddComponent("TweenCurve")
  flight.curve = GameMain.stage.transform:Find("Path").node:GetComponent("Curve")
  flight.lookAtDirection = true
  flight.duration = 0.8
  flight:PlayForward()
  coroutine.step(30)
  Log.info("bird at %s", v3(bird.transform.position))
  Log.info("score %s, banner at x %.0f", LuaHelper.GetChildText(hud.transform, "Score").text,
    hud.transform:Find("Banner").localPosition.x)
end

-- The turntable follows a simulated gyroscope; the shot goes through ShareCamera.
function GameMain.Screenshot(stage)
  phase("screenshot")
  local turntable = stage.transform:Find("Turntable")
  local gyro = turntable.node:GetComponent("GStageCamera")
  gyro:StartGyro()
  Input.SimulateGyro({ enabled = true, rotationRateUnbiased = Vector3.New(0, -200, 0) })
  coroutine.step(30)
  Input.SimulateGyro({ rotationRateUnbiased = Vector3.New(0, 0, 0) })
  Log.info("turntable yaw %.1f (max %.0f)", turntable.localEulerAngles.y, gyro.maxRot)
  gyro:StopGyro()
  local share = stage.transform:Find("Turntable/ShotCamera").node:GetComponent("ShareCamera")
  local ok, err = pcall(share.SaveImage, share)
  Log.info("screenshot: %s", ok and "saved" or ("failed: " .. tostring(err)))
end

-- A blurred pause: the picture under the panel blurs in over half a second of real time.
function GameMain.Pause(camera, hud)
  phase("pause")
  local blur = camera.node:GetComponent("RapidBlurEffect")
  hud.transform:Find("Pause").node:SetActive(true)
  -- The animation runs on the game clock: blur first, then stop the clock.
  blur:AnimSetBlurSize(0, 1.5, 0.5)
  coroutine.step(20)
  Time.timeScale = 0
  ShowFps.str = "PAUSE"
  coroutine.step(10)
  Log.info("paused: blur %.2f, temporaries %d", blur.BlurSize, RenderTexture.temporaryCount)
  Time.timeScale = 1
  ShowFps.str = ""
  hud.transform:Find("Pause").node:SetActive(false)
  blur.BlurSize = 0
end

return GameMain
