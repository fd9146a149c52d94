/*
 * Describes three plain data members to the reflection system, as a type based on Component.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/reflect/Reflect.h"

TV_REFLECT(engine::Rigidbody, "Rigidbody", engine::Component) {
    using engine::Rigidbody;
    type.Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("mass", &Rigidbody::mass);
}
