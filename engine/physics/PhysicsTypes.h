#pragma once

namespace engine {

class TypeRegistry;

// The colliders and Rigidbody, for templates, scenes and scripts; part of the engine's list.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
