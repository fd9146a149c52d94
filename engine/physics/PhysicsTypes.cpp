#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::Rigidbody;
using engine::SphereCollider;

TV_REFLECT(Collider, "Collider", engine::Behaviour) {
    type.Abstract()
        .Property("center", &Collider::center, &Collider::SetCenter)
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
}

TV_REFLECT(BoxCollider, "BoxCollider", Collider) {
    type.Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

TV_REFLECT(SphereCollider, "SphereCollider", Collider) {
    type.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

TV_REFLECT(CapsuleCollider, "CapsuleCollider", Collider) {
    type.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

TV_REFLECT(Rigidbody, "Rigidbody", engine::Component) {
    type.Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("mass", &Rigidbody::mass);
}

namespace engine {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<Collider>();
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<Rigidbody>();
}

}  // namespace engine
