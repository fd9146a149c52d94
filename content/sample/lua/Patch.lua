-- Installs a patch archive the game has downloaded into AppConst.PatchTempPath ("_patchs/"):
-- the archive is unpacked over the game's files, the patch record says which patch level the
-- files now have, and a reboot starts the scripts again from the patched files.
local cjson = require("cjson")

local Patch = {}

function Patch.InstallDownloaded()
    local archive = AppConst.PatchTempPath .. "patch.zip"
    if not Tools.ExistsFile(archive) then
        return false
    end
    LuaHelper.Log("Patch: installing " .. archive)
    if not Tools.Decompress(archive, AppConst.ReleasePathRoot) then
        LuaHelper.LogError("Patch: the archive could not be unpacked")
        Tools.DeleteFile(archive)
        return false
    end
    Tools.DeleteFile(archive)
    local package = cjson.decode(Tools.ReadContentFileText(AppConst.PatchFileName))
    -- A patch level above the package's, so the reboot's patch check keeps these files.
    local record = { bid = package.B_ID, pid = package.P_ID + 1 }
    Tools.WriteAllText(AppConst.PatchRecordFile, cjson.encode(record))
    LuaHelper.Log("Patch: wrote " .. AppConst.PatchRecordFile .. ", rebooting")
    EventDispatcher.DispatchEvent(GameEvent.REBOOT_GAME, "patched")
    return true
end

return Patch
