/*
 * Gathers the game's component types by handing the global registry one registration function per
 * library, this library's own last.
 */
#include "luabridge/GameTypes.h"

#include "character/CharacterKitTypes.h"
#include "cinematics/CinematicsTypes.h"
#include "cinematics/curves/CurvesTypes.h"
#include "effects/EffectsKitTypes.h"
#include "engine/reflect/Reflect.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/TvNativeBridge.h"
#include "ui/UiKitTypes.h"

// LuaBehaviour's TV_REFLECT stands in LuaBehaviour.cpp; the Register call below needs it declared
// here.
TV_REFLECT_DECLARE(TvFramework::LuaBehaviour);
TV_REFLECT_DECLARE(TvNativeBridge);

namespace TvFramework {

void RegisterLuabridgeTypes(engine::TypeRegistry& registry) {
    registry.Register<LuaBehaviour>();
    registry.Register<TvNativeBridge>();
}

void RegisterGameTypes() {
    // The engine's list (physics and UI included) runs on first use of the registry.
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    // The functions are passed, not called, here; keep a library after those it builds on.
    registry.AddModule(&RegisterCurvesTypes);
    registry.AddModule(&RegisterEffectsKitTypes);
    registry.AddModule(&RegisterUiKitTypes);
    registry.AddModule(&RegisterCharacterKitTypes);
    registry.AddModule(&RegisterCinematicsTypes);
    registry.AddModule(&RegisterLuabridgeTypes);
}

}  // namespace TvFramework
