#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"

// Each class is described beside it; this is the physics list.
TV_REFLECT_DECLARE(engine::Collider);
TV_REFLECT_DECLARE(engine::BoxCollider);
TV_REFLECT_DECLARE(engine::SphereCollider);
TV_REFLECT_DECLARE(engine::CapsuleCollider);
TV_REFLECT_DECLARE(engine::Rigidbody);

namespace engine {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<Collider>();
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<Rigidbody>();
}

}  // namespace engine
