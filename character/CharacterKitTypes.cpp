/*
 * Ties the character kit's components to the reflection system. Each TV_REFLECT block links a
 * class to its type name, its base engine::Behaviour and the fields that can be reached by name,
 * and the function at the end enters the same five types in a registry. A new component needs both
 * a block and a Register line, and a new authored field needs a Field entry in its class's block.
 */
#include "character/CharacterKitTypes.h"

#include "character/Bone.h"
#include "character/BoneCollider.h"
#include "character/BoneManager.h"
#include "character/GCharacter.h"
#include "character/GStageCamera.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ObjectFields.h"

// The fields a content author sets on the node, by their script names. Run-time state (tips,
// base radii, collected colliders, the wanted yaw) is derived before the first frame and not saved.
TV_REFLECT(Swaykit::BoneCollider, "Swaykit.BoneCollider", engine::Behaviour) {
    using P = Swaykit::BoneColliderPart;
    type.Enum<P>("BoneColliderPart", {{"NONE", P::NONE}, {"UP", P::UP}, {"DOWN", P::DOWN}})
        .Field("radius", &Swaykit::BoneCollider::radius)
        .Field("part", &Swaykit::BoneCollider::part);
}

TV_REFLECT(Swaykit::Bone, "Swaykit.Bone", engine::Behaviour) {
    using B = Swaykit::Bone;
    type.Field("child", &B::child)
        .Field("boneAxis", &B::boneAxis)
        .Field("radius", &B::radius)
        .Field("part", &B::part)
        .Field("isUseEachBoneForceSettings", &B::isUseEachBoneForceSettings)
        .Field("stiffnessForce", &B::stiffnessForce)
        .Field("dragForce", &B::dragForce)
        .Field("boneForce", &B::boneForce)
        .Field("colliders", &B::colliders)
        .Field("threshold", &B::threshold);
}

TV_REFLECT(Swaykit::BoneManager, "Swaykit.BoneManager", engine::Behaviour) {
    using M = Swaykit::BoneManager;
    // bones is not listed although the class declares it among its authored members: CheckBone
    // collects it from the nodes below the manager.
    type.Field("dynamicRatio", &M::dynamicRatio)
        .Field("stiffnessForce", &M::stiffnessForce)
        .Field("stiffnessCurve", &M::stiffnessCurve)
        .Field("dragForce", &M::dragForce)
        .Field("dragCurve", &M::dragCurve)
        .Field("isWindActive", &M::isWindActive)
        .Field("windVec", &M::windVec);
}

TV_REFLECT(GCharacter, "GCharacter", engine::Behaviour) {
    // Only the mount points, the body renderer and the effect list are named here. The bone map
    // and the per-slot records of worn parts are built by GCharacter::Init.
    type.Field("boneRoot", &GCharacter::boneRoot)
        .Field("faceRoot", &GCharacter::faceRoot)
        .Field("hairRoot", &GCharacter::hairRoot)
        .Field("wingRoot", &GCharacter::wingRoot)
        .Field("earRoot", &GCharacter::earRoot)
        .Field("neckRoot", &GCharacter::neckRoot)
        .Field("handRoots", &GCharacter::handRoots)
        .Field("cameraRoot", &GCharacter::cameraRoot)
        .Field("rootSMR", &GCharacter::rootSMR)
        .Field("effects", &GCharacter::effects);
}

TV_REFLECT(GStageCamera, "GStageCamera", engine::Behaviour) {
    type.Field("minRot", &GStageCamera::minRot)
        .Field("maxRot", &GStageCamera::maxRot)
        .Field("centerRot", &GStageCamera::centerRot)
        .Field("isGyro", &GStageCamera::isGyro);
}

// Has the signature that AddModule takes, so it can be passed there by address.
void RegisterCharacterKitTypes(engine::TypeRegistry& registry) {
    registry.Register<Swaykit::BoneCollider>();
    registry.Register<Swaykit::Bone>();
    registry.Register<Swaykit::BoneManager>();
    registry.Register<GCharacter>();
    registry.Register<GStageCamera>();
}
