#include "engine/assets/Texture2D.h"
#include "luabind/LuaBind.h"
#include "luabridge/NativeAdvHelper.h"

void RegisterNativeAdvHelper(luabind::Registry& registry) {
    luabind::Class<NativeAdvHelper>(registry, "NativeAdvHelper")
        .Constructor<>()
        .StaticMethod("GetTextureFromLocal", &NativeAdvHelper::GetTextureFromLocal)
        .StaticMethod("SaveTextureToLocal", &NativeAdvHelper::SaveTextureToLocal);
}
