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
  if name == "CUTSCENE_TALK" and state.talk then state.talk.text = text end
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
  local hud = Node.Instantiate(bundle:LoadAsset("Hud", "Node"))
  state.talk = LuaHelper.GetChildText(hud.transform, "Talk")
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
  cutscene:Reset()
  cutscene:Play()
  local startFrame = Time.frameCount
  coroutine.step(10)
  Log.info("camera flying: %s", v3(camera.position))
  if not waitUntil(function() return state.introDone end, 10) then
    Log.error("the cutscene did not end")
  end
  Log.info("intro over after %d frames, camera at %s, timeScale %.2f, marker %s",
    Time.frameCount - startFrame, v3(camera.position), Time.timeScale,
    tostring(stage.transform:Find("Marker").node.activeSelf))

  GameMain.Dressing(kid, stage)
  GameMain.Hud(hud)
  GameMain.Screenshot(stage)
  GameMain.Pause(camera, hud)
  Log.info("done: %d animation events", state.anim)
end

-- The kid waves (the clip's event reaches sendMsg), her ponytail swings, and she flashes.
function GameMain.Dressing(kid, stage)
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

-- The HUD's kit: a counter and a banner tween, and a list of outfits in a recycling scroll view.
function GameMain.Hud(hud)
  local score = LuaHelper.GetChildTweenNumber(hud.transform, "Score")
  score:PlayForward()
  TweenPosition.Begin(hud.transform:Find("Banner").node, 0.5, Vector3.New(0, 60, 0))
  local list = LuaHelper.GetChildScrollRect(hud.transform, "List")
  local rows = {}
  for i = 1, 40 do rows[i] = string.format("Outfit %02d", i) end
  local created, shown = 0, {}
  list.totalCount = #rows
  list.createCallback = function(item, slot) created = created + 1 end
  list.changeCallback = function(item, index)
    LuaHelper.GetChildText(item.transform, "Label").text = rows[index]
    shown[#shown + 1] = index
  end
  list:RefreshList()
  Log.info("list: %d rows pooled for %d outfits, first shows %s", created, #rows, tostring(shown[1]))
  list.verticalNormalizedPosition = 0
  coroutine.step(2)
  Log.info("list scrolled to the end: last bound %s", tostring(shown[#shown]))
  coroutine.step(30)
  Log.info("score %s, banner at x %.0f", LuaHelper.GetChildText(hud.transform, "Score").text,
    hud.transform:Find("Banner").localPosition.x)
end

-- The turntable follows a simulated gyroscope; the shot goes through ShareCamera.
function GameMain.Screenshot(stage)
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
end

return GameMain
