#pragma once

namespace engine {
class TypeRegistry;
}

// The component types of the character kit (spring bones, character assembly, the stage camera),
// for templates, scenes and the packer's checks. Added to the registry with
// engine::TypeRegistry::Global().AddModule(&RegisterCharacterKitTypes).
void RegisterCharacterKitTypes(engine::TypeRegistry& registry);
