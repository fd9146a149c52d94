#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "luabind/engine/EngineBinding.h"

// Trigger colliders for scripts: their reflected fields (center, size, radius, height, direction,
// isTrigger, enabled), the Rigidbody flags, and the layer collision matrix. A LuaBehaviour's table
// hears contacts through its OnTriggerEnter / OnTriggerExit functions.
namespace luabind {

void RegisterPhysics(Registry& registry) {
    using namespace engine;  // NOLINT: the physics classes, by their script names
    ComponentClass<Collider>(registry, "Collider")
        .Base<Behaviour>()
        .Fields()
        .Property("attachedRigidbody", &Collider::attachedRigidbody)
        .Property("boundsMin", [](const Collider& c) { return c.bounds().min; })
        .Property("boundsMax", [](const Collider& c) { return c.bounds().max; });
    ComponentClass<BoxCollider>(registry, "BoxCollider").Base<Collider>().Fields();
    ComponentClass<SphereCollider>(registry, "SphereCollider").Base<Collider>().Fields();
    ComponentClass<CapsuleCollider>(registry, "CapsuleCollider").Base<Collider>().Fields();
    ComponentClass<Rigidbody>(registry, "Rigidbody").Base<Component>().Fields();
    Class<Physics>(registry, "Physics")
        .StaticMethod("IgnoreLayerCollision",
                      [](int layer1, int layer2, std::optional<bool> ignore) {
                          Physics::IgnoreLayerCollision(layer1, layer2, ignore.value_or(true));
                      })
        .StaticMethod("GetIgnoreLayerCollision", &Physics::GetIgnoreLayerCollision);
}

}  // namespace luabind
