/*
 * Makes the advert image cache callable from Lua as a class with two static functions, one loading
 * and one saving a texture; the helpers that build cache names are not bound here.
 */
#include "engine/assets/Texture2D.h"
#include "luabind/LuaBind.h"
#include "luabridge/NativeAdvHelper.h"

void RegisterNativeAdvHelper(luabind::Registry& registry) {
    luabind::Class<NativeAdvHelper>(registry, "NativeAdvHelper")
        .Constructor<>()
        .Doc("", "The advert image cache (\"AdvTemp\" in the data directory).")
        .StaticMethod("GetTextureFromLocal", &NativeAdvHelper::GetTextureFromLocal)
        .Doc("url", "The cached image of url as a texture, or nil.")
        .StaticMethod("SaveTextureToLocal", &NativeAdvHelper::SaveTextureToLocal)
        .Doc("url, tex", "Stores the texture as the cached image of url.");
}
