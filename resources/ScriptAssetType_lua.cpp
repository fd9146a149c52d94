/*
 * Turns whatever a script passes as an asset type into an engine::AssetType. Stack::Check settles
 * nil and valid numbers itself and reduces strings and class tables to a name.
 * AssetTypeOfClassName then looks the name up, first among the class names and then with the
 * engine's own parser. A name that neither knows ends in a Lua argument error.
 */
#include "resources/ScriptAssetType_lua.h"

#include <cmath>
#include <string>

namespace TvFramework {

bool AssetTypeOfClassName(std::string_view name, engine::AssetType& out) {
    struct Entry {
        std::string_view name;
        engine::AssetType type;
    };
    // Several names share a type, such as "Texture" and "Texture2D", so the mapping cannot be
    // reversed. The comparison with these names is case-sensitive.
    static constexpr Entry kClasses[] = {
        {"Object", engine::AssetType::Any},
        {"GameObject", engine::AssetType::Template},
        {"Node", engine::AssetType::Template},
        {"NodeTemplateAsset", engine::AssetType::Template},
        {"TextAsset", engine::AssetType::Text},
        {"Texture", engine::AssetType::Texture},
        {"Texture2D", engine::AssetType::Texture},
        {"Sprite", engine::AssetType::Sprite},
        {"Material", engine::AssetType::Material},
        {"Mesh", engine::AssetType::Mesh},
        {"AssetBundleManifest", engine::AssetType::Manifest},
        {"SceneAsset", engine::AssetType::Scene},
        {"Font", engine::AssetType::Font},
    };
    for (const Entry& entry : kClasses) {
        if (entry.name == name) {
            out = entry.type;
            return true;
        }
    }
    return engine::ParseAssetType(name, out);
}

}  // namespace TvFramework

namespace luabind {

TvFramework::ScriptAssetType Stack<TvFramework::ScriptAssetType>::Check(lua_State* L, int idx) {
    TvFramework::ScriptAssetType result;
    std::string name;
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE:
            // Nil and a missing argument keep the struct's default, AssetType::Any.
            return result;
        case LUA_TNUMBER: {
            lua_Number n = lua_tonumber(L, idx);
            // Font serves as the upper bound, so a type numbered above it would be refused here
            // until this check is changed. The range is tested before the cast because converting
            // an out-of-range double to int is undefined; NaN fails the comparisons too. A value
            // such as 2.5 fails the floor test and goes on as the name "2.500000".
            if (n >= 0 && n <= static_cast<lua_Number>(engine::AssetType::Font) && std::floor(n) == n) {
                result.type = static_cast<engine::AssetType>(static_cast<int>(n));
                return result;
            }
            name = std::to_string(n);
            break;
        }
        case LUA_TSTRING:
            // A quoted number such as "3" has the Lua type string, so it is looked up as a name
            // and skips the numeric range check.
            name = lua_tostring(L, idx);
            break;
        case LUA_TTABLE:
            // A class table prints as "class <Name>".
            if (luaL_callmeta(L, idx, "__tostring")) {
                if (lua_isstring(L, -1)) {
                    // Copied into name before the pop below, since Lua guarantees the pointer only
                    // while the value is on the stack.
                    name = lua_tostring(L, -1);
                }
                lua_pop(L, 1);
                // "class Sprite" loses its first 6 characters and becomes "Sprite"; text without
                // the prefix is looked up whole.
                if (name.rfind("class ", 0) == 0) {
                    name.erase(0, 6);
                }
            }
            break;
        default:
            break;
    }
    if (!TvFramework::AssetTypeOfClassName(name, result.type)) {
        detail::ArgError(L, idx, "an asset type is expected, got '" + name + "'");
    }
    return result;
}

}  // namespace luabind
