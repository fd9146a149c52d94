#pragma once

namespace engine {
class TypeRegistry;
}

namespace TvFramework {

// Every component type a game's templates and scenes may use, in the registry: the engine's own
// and each library's list, bottom to top. The player's boot, the script API and the packer's
// checks all call this one list, so a template that loads in the player validates in the packer.
// Adding a library with component types = one AddModule line in GameTypes.cpp.
void RegisterGameTypes();

// This library's own components (LuaBehaviour, TvNativeBridge).
void RegisterLuabridgeTypes(engine::TypeRegistry& registry);

}  // namespace TvFramework
