-- The native SDK bridge and the advert image cache. On the desktop the player's stand-in of
-- the SDK answers each request with an echo, delivered on a later frame.
local cjson = require("cjson")

local Native = {}

local function cacheAdvert()
    local url = "file://" .. AppConst.ReleasePathRoot .. "art/banner.png"
    local request = UrlRequest.Get(url)
    coroutine.www(request)
    if request.error ~= "" then
        LuaHelper.LogError("Native: advert fetch failed: " .. request.error)
        return
    end
    NativeAdvHelper.SaveTextureToLocal(url, request.texture)
    local cached = NativeAdvHelper.GetTextureFromLocal(url)
    if cached == nil then
        LuaHelper.LogError("Native: the advert cache gave nothing back")
        return
    end
    LuaHelper.Log(string.format("Native: advert cached and loaded back, %dx%d", cached.width, cached.height))
end

function Native.Start()
    local host = Node.New("SdkHost")
    host:AddComponent("TvNativeBridge")
    TvNativeBridge.Init(function(answer)
        local ok, reply = pcall(cjson.decode, answer)
        LuaHelper.Log("Native: SDK answered " .. (ok and cjson.encode(reply) or answer))
    end)
    TvNativeBridge.SendToSdk(cjson.encode({ cmd = "login", user = "sample" }))
    coroutine.start(cacheAdvert)
end

return Native
