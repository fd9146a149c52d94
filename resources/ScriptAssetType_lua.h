#pragma once

#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "luabind/LuaTypeName.h"
#include "luabind/Stack.h"

namespace TvFramework {

// The "type" argument of the asset loaders as scripts write it: an engine type's class table
// (Texture2D, Sprite, GameObject ...), its name, an asset type name ("texture") or number, or nil
// for any asset.
struct ScriptAssetType {
    engine::AssetType type = engine::AssetType::Any;
};

// The asset type a class name stands for; false for a name that is none.
bool AssetTypeOfClassName(std::string_view name, engine::AssetType& out);

}  // namespace TvFramework

namespace luabind {

// An engine class (its table), a class or asset type name, or nil for any asset.
template <>
struct LuaTypeOf<TvFramework::ScriptAssetType> {
    static std::string Name() { return "table|string"; }
};

template <>
struct Stack<TvFramework::ScriptAssetType> {
    static TvFramework::ScriptAssetType Check(lua_State* L, int idx);
    static int Score(lua_State* L, int idx) {
        int type = lua_type(L, idx);
        return type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE || type == LUA_TNIL ||
                       type == LUA_TNONE
                   ? 1
                   : -1;
    }
};

}  // namespace luabind
