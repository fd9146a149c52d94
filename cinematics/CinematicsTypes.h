#pragma once

namespace engine {
class TypeRegistry;
}

// The cutscene kit's types for templates, scenes and the packer: the cutscene, its action record,
// the follower and the target marker, the game cameras and their framings.
void RegisterCinematicsTypes(engine::TypeRegistry& registry);
