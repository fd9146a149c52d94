-- "Collect the stars": steer a dot over a field of stars before the round's time runs out.
-- The boot calls GameMain.main() once the scripts are loaded; a scripted player (Autoplay) plays
-- it through simulated input, so a headless run is a whole game.

local cjson = require "cjson"
local Log = require "minigame.Log"
local Store = require "minigame.Store"
local Hud = require "minigame.Hud"
local Field = require "minigame.Field"
local Autoplay = require "minigame.Autoplay"

GameMain = {}

-- Our own event ids, well away from the system's.
GameMain.EVT_STAR_COLLECTED = 9001
GameMain.EVT_ROUND_OVER = 9002

local state = {}
GameMain.state = state

function GameMain.main()
  Log.info("start (platform %d, mobile %s)", Application.platform, tostring(Application.isMobilePlatform))
  EventDispatcher.RegisterEvent(GameEvent.LOADING_END, GameMain, GameMain.OnLoadingEnd)
  EventDispatcher.RegisterEvent(GameMain.EVT_STAR_COLLECTED, GameMain, GameMain.OnStarCollected)
  EventDispatcher.RegisterEvent(GameMain.EVT_ROUND_OVER, GameMain, GameMain.OnRoundOver)
  coroutine.start(GameMain.Load)
end

-- Reads the config, the message schema and the bundle, then builds the HUD.
function GameMain.Load()
  EventDispatcher.DispatchEvent(GameEvent.LOADING_START)
  -- The player extracts the pack's files into the patch data directory.
  local dir = AppConst.ReleasePathRoot

  local request = UrlRequest.Get("file://" .. dir .. "config/minigame.json")
  coroutine.www(request)
  if request.error ~= "" then
    Log.error("config: %s", request.error)
    return
  end
  state.config = cjson.decode(request.text)
  Log.info("config '%s': %d stars, %d s", state.config.title, #state.config.stars,
    state.config.roundSeconds)
  EventDispatcher.DispatchEvent(GameEvent.LOADING_PROGRESS, 0.3)

  local ok, err = Store.Init(dir .. "proto/score.proto")
  if not ok then
    Log.error("proto: %s", tostring(err))
    return
  end

  local bundle = AssetBundle.LoadFromFile(dir .. "minigame")
  if not bundle then
    Log.error("bundle 'minigame' did not load")
    return
  end
  state.bundle = bundle
  EventDispatcher.DispatchEvent(GameEvent.LOADING_PROGRESS, 0.7)
  coroutine.step(1)

  local hudTemplate = bundle:LoadAsset("Hud", "NodeTemplateAsset")
  state.starTemplate = bundle:LoadAsset("Star", "NodeTemplateAsset")
  -- The atlas carries two sprites; a named one is picked from its sub-assets.
  for _, sprite in ipairs(bundle:LoadAssetWithSubAssets("atlas", "Sprite")) do
    if sprite.name == "player" then state.playerSprite = sprite end
  end
  Log.info("assets: %s, %s, player sprite %s", tostring(hudTemplate), tostring(state.starTemplate),
    tostring(state.playerSprite))

  state.hudNode = Node.Instantiate(hudTemplate)
  state.hudNode.name = "Hud"
  EventDispatcher.DispatchEvent(GameEvent.LOADING_END)
end

function GameMain.OnLoadingEnd()
  if state.hud or not state.hudNode then return end
  state.run = Store.NextRun()
  state.best = Store.Best()
  Log.info("loading end: run %d, best so far %d", state.run, state.best)

  local factors = state.config.runSpeedFactor
  local factor = factors[math.min(state.run, #factors)]
  state.field = Field.New(state.hudNode.transform:Find("Field"), state.starTemplate,
    state.playerSprite, state.config, factor)
  state.field:Spawn()

  state.hud = Hud.New(GameMain, state.field, state.config.roundSeconds)
  LuaHelper.AddLuaScript(state.hudNode, state.hud)

  coroutine.start(Autoplay.Run, state.hud, state.field)
end

function GameMain.StartRound()
  if state.field.running or state.field.over then return end
  Log.info("round starts")
  state.field:Begin()
end

function GameMain.OnStarCollected(index)
  local score = state.field.score
  state.hud:SetScore(score)
  Log.info("star %d collected, score %d", index, score)
  if score == #state.config.stars then
    EventDispatcher.DispatchEvent(GameMain.EVT_ROUND_OVER, "all stars")
  end
end

function GameMain.OnRoundOver(reason)
  if not state.field.running then return end
  state.field:Stop()
  local score = state.field.score
  Log.info("round over (%s)", reason)
  local best = math.max(score, state.best)
  Store.SaveBest(best)
  local result = Store.RoundTrip(score, best, state.field.pickups)
  Log.info("result record: %d bytes, %d pickups, first at frame %s", result.size, #result.pickups,
    tostring(result.pickups[1] and result.pickups[1].frame))
  Log.info("finished, score %d, best %d", result.score, result.best)
end

return GameMain
