#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "luabind/LuaFileLoader.h"

namespace TvFramework {

// The interpreter's script reader. In bundle mode scripts come out of the Lua bundle
// "lua.vexab" (deciphered unless they are byte code); otherwise, and always under editor
// simulation, from loose files through the search list. Creating one registers it as the
// binding's loader and is the first use of AppConst, whose paths are fixed at that moment.
class LuaLoader : public luabind::LuaFileLoader {
  public:
    static constexpr const char* LuaBundleName = "lua.vexab";

    LuaLoader();

    // The bytes of a script, or nothing when it cannot be found (or does not decipher).
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName) override;

    // Loads RuntimeEnv.PatchDataPath + lower-case name into memory and keeps it under the
    // lower-case name. A missing file is silent (every read then finds nothing); a file the
    // engine cannot load is logged as "Can't Find Lua Bundle:<name>".
    void AddBundle(const std::string& bundleName);
    // Unloads the bundle kept under exactly this name (no lower-casing), with its objects;
    // the key stays with an empty entry.
    void UnloadBundle(const std::string& bundleName);

    // The bundle branch of ReadFile.
    std::optional<std::vector<std::uint8_t>> ReadZipFile(const std::string& fileName) override;

    // The name of a script inside the Lua bundle: "/" becomes "_", ".lua" is added unless
    // present, then ".bytes" ("ui/Login" and "ui/Login.lua" give "ui_Login.lua.bytes").
    static std::string ScriptAssetName(std::string_view fileName);
};

}  // namespace TvFramework
