/*
 * Makes the stage camera rig scriptable. The Look methods and SetRotation only store a wanted yaw,
 * and the rig's Update eases towards it over the following frames, so a script sees no turn at the
 * moment of the call.
 */
#include "character/GStageCamera.h"
#include "luabind/engine/EngineBinding.h"

// With the default limits and the gyroscope off, SetRotation(25) holds a wanted yaw of 25; once
// steering is on, the next usable reading clamps it to 10.
void RegisterGStageCamera(luabind::Registry& registry) {
    using S = GStageCamera;
    luabind::ComponentClass<S>(registry, "GStageCamera")
        .Base<engine::Behaviour>()
        .Doc("The character stage's camera rig: eases its yaw to a chosen angle or by the gyroscope's tilt.")
        .Fields()
        .FieldDoc("minRot", "The lowest yaw in degrees, the left position.")
        .FieldDoc("maxRot", "The highest yaw in degrees, the right position.")
        .FieldDoc("centerRot", "The yaw of the centre position.")
        .FieldDoc("isGyro", "Whether the gyroscope steers the yaw.")
        .Method("StartGyro", &S::StartGyro)
        .Doc("", "Lets the gyroscope steer the yaw (clamped to minRot..maxRot).")
        .Method("StopGyro", &S::StopGyro)
        .Doc("", "Stops gyroscope steering.")
        .Method("LookCenter", &S::LookCenter)
        .Doc("", "Turns to centerRot.")
        .Method("LookLeft", &S::LookLeft)
        .Doc("", "Turns to minRot.")
        .Method("LookRight", &S::LookRight)
        .Doc("", "Turns to maxRot.")
        .Method("SetRotation", &S::SetRotation)
        .Doc("rot",
             "Turns to rot degrees; not clamped. A rot that is not a finite number is refused with a "
             "warning.");
}
