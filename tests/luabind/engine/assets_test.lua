-- Textures, URL fetches waited on from coroutines, asset bundles and stored settings. The C++
-- driver writes TEST_TEMP_DIR/ui.bundle (a text "greeting", a template "Panel" with a child "Title"
-- and a 2x1 texture "dot") before each case.
local cases = {}

local function write_file(path, bytes)
  local f = assert(io.open(path, "wb"))
  f:write(bytes)
  f:close()
end

function cases.textures_png_round_trip()
  local texture = Texture2D.New(2, 2)
  texture:SetPixel(0, 0, Color(1, 0, 0, 1))
  texture:SetPixel(1, 1, Color(0, 0, 1, 1))
  texture:Apply()
  local png = texture:EncodeToPNG()
  expect_eq(png:sub(2, 4), "PNG")

  local copy = Texture2D.New(1, 1)
  expect(copy:LoadImage(png))
  expect_eq(copy.width, 2)
  expect_eq(copy:GetPixel(0, 0).r, 1)
  expect_eq(copy:GetPixel(1, 1).b, 1)
  expect_eq(#copy:GetPixels(), 4)

  expect_eq(copy:LoadImage("not an image"), false)
  expect_eq(copy.width, 2, "a failed load leaves the texture")
  expect_error("outside 1..16384", Texture2D.New, 0, 4)

  local sprite = Sprite.Create(copy, { x = 0, y = 0, width = 2, height = 1 }, Vector2(0.5, 0.5), 100)
  expect_eq(sprite.rect.width, 2)
  expect(sprite.texture:Equals(copy))
  expect_error("nil or destroyed", Sprite.Create, nil, { x = 0, y = 0, width = 1, height = 1 }, Vector2(0, 0))
end

function cases.url_fetch_waited_in_a_coroutine()
  local path = TEST_TEMP_DIR .. "/level.json"
  write_file(path, '{"level": 3}')
  local result = {}
  coroutine.start(function()
    local request = UrlRequest.Get("file://" .. path)
    coroutine.www(request)
    result.text = request.text
    result.error = request.error
    result.done = request.isDone
  end)
  expect(result.done == nil, "the fetch is not done inside the call")
  expect(step_until(function() return result.done end), "the fetch never finished")
  expect_eq(result.text, '{"level": 3}')
  expect_eq(result.error, "")

  local missing = UrlRequest.Get("file://" .. TEST_TEMP_DIR .. "/missing.png")
  expect(step_until(function() return missing:IsDone() end))
  expect(missing.error ~= "", "a missing file reports an error")
  expect(missing.texture == nil)
end

function cases.url_fetch_of_a_texture_and_a_bundle()
  local image = Texture2D.New(3, 2)
  write_file(TEST_TEMP_DIR .. "/icon.png", image:EncodeToPNG())
  local request = UrlRequest.Get("file://" .. TEST_TEMP_DIR .. "/icon.png")
  require_ok(step_until(function() return request.isDone end), "texture fetch")
  local texture = request.texture
  expect_eq(texture.width, 3)

  local bundleRequest = UrlRequest.Get("file://" .. TEST_TEMP_DIR .. "/ui.bundle")
  require_ok(step_until(function() return bundleRequest.isDone end), "bundle fetch")
  local bundle = bundleRequest.assetBundle
  require_ok(bundle, "no bundle")
  expect_eq(bundle:LoadAsset("greeting", "TextAsset").text, "hello")
  bundle:Unload(true)
end

function cases.bundle_load_instantiate_and_unload()
  local bundle = AssetBundle.LoadFromFile(TEST_TEMP_DIR .. "/ui.bundle")
  require_ok(bundle, "LoadFromFile failed")
  expect(bundle:Contains("Panel"))
  expect_eq(#bundle:GetAllAssetNames(), 3)
  local template = bundle:LoadAsset("Panel", "NodeTemplateAsset")
  require_ok(template, "no template")
  local panel = Node.Instantiate(template)
  expect(panel.transform:Find("Title") ~= nil)
  expect(bundle:LoadAsset("Panel", "Texture2D") == nil, "a template is no texture")
  expect_eq(bundle:LoadAsset("dot", "Texture2D").width, 2)
  expect_error("unknown asset type 'Sound'", function() bundle:LoadAsset("dot", "Sound") end)
  -- The classes scripts assign to animators and renderers name their kinds too.
  for _, class in ipairs({ "Mesh", "AnimationClip", "RuntimeAnimatorController", "Shader" }) do
    expect(bundle:LoadAsset("Panel", class) == nil, "a template is no " .. class)
  end

  expect(AssetBundle.LoadFromFile(TEST_TEMP_DIR .. "/ui.bundle") == nil, "a loaded name is refused")
  local text = bundle:LoadAsset("greeting")
  bundle:Unload(true)
  expect(IsNull(text), "unloading with objects destroys them")
  expect(IsNull(bundle))
  expect(AssetBundle.LoadFromFile(TEST_TEMP_DIR .. "/nothing.bundle") == nil)
end

function cases.bundle_async_loads_in_a_coroutine()
  local result = {}
  coroutine.start(function()
    local create = AssetBundle.LoadFromFileAsync(TEST_TEMP_DIR .. "/ui.bundle")
    coroutine.www(create)
    local bundle = create.assetBundle
    local load = bundle:LoadAssetAsync("greeting", "TextAsset")
    coroutine.www(load)
    result.text = load.asset.text
    result.progress = load.progress
    bundle:Unload(false)
  end)
  expect(step_until(function() return result.text ~= nil end, 20))
  expect_eq(result.text, "hello")
  expect_eq(result.progress, 1)
end

function cases.player_prefs_kinds_and_defaults()
  PlayerPrefs.SetInt("level", 3)
  PlayerPrefs.SetFloat("volume", 0.5)
  PlayerPrefs.SetString("name", "Ada")
  expect_eq(PlayerPrefs.GetInt("level"), 3)
  expect_eq(PlayerPrefs.GetFloat("volume"), 0.5)
  expect_eq(PlayerPrefs.GetString("name"), "Ada")
  expect_eq(PlayerPrefs.GetInt("missing", 7), 7)
  expect_eq(PlayerPrefs.GetInt("name", -1), -1, "a key of another kind reads the default")
  expect(PlayerPrefs.HasKey("name"))
  PlayerPrefs.DeleteKey("name")
  expect(not PlayerPrefs.HasKey("name"))
  PlayerPrefs.SetString("level", "three")
  expect_eq(PlayerPrefs.GetString("level"), "three", "setting replaces the kind")
  expect(PlayerPrefs.Save())
  PlayerPrefs.DeleteAll()
  expect(not PlayerPrefs.HasKey("volume"))
end

return cases
