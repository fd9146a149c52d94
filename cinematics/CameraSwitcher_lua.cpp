/*
 * Exposes the camera director component to Lua through one chained registration, which names its
 * base class, binds four methods to member function pointers and attaches help text to methods and
 * fields. Scripts use these bindings to start and stop the timed cuts or to force a cut
 * themselves. The field texts are keyed by the same names that the reflection block in
 * CinematicsTypes.cpp gives the fields, so a rename has to be made in both places.
 */
#include "cinematics/CameraSwitcher.h"
#include "engine/scene/Node.h"
#include "luabind/engine/EngineBinding.h"

void RegisterCameraSwitcher(luabind::Registry& registry) {
    using C = CameraSwitcher;
    // A Doc after a Method describes that method, while the first one, before any Method,
    // describes the class; keep this order when adding an entry.
    luabind::ComponentClass<C>(registry, "CameraSwitcher")
        .Base<engine::Behaviour>()
        .Doc(
            "A director camera: cuts between viewpoints every interval seconds, eases its look onto the "
            "target and sets the field of view by distance.")
        .Method("ChangePosition", &C::ChangePosition)
        .Doc("destination: Node, forceStable: boolean",
             "Cuts to the viewpoint; looks straight at the target when forceStable (or by the stability "
             "chance).")
        .Method("SetFirstPoint", &C::SetFirstPoint)
        .Doc("", "Cuts to points[1] (the first viewpoint).")
        .Method("StartAutoChange", &C::StartAutoChange)
        .Doc("", "Starts cutting: the first viewpoint, then a different one every interval seconds.")
        .Method("StopAutoChange", &C::StopAutoChange)
        .Doc("", "Stops the automatic cuts.")
        .Fields()
        .FieldDoc("targetName", "A name kept for the scripts.")
        .FieldDoc(
            "points",
            "The viewpoint nodes; the first is used first. Reading gives a copy; assign the whole list to "
            "change it.")
        .FieldDoc("interval", "Seconds between cuts.")
        .FieldDoc("stability", "The chance (0..1) that a cut looks straight at the target.")
        .FieldDoc("rotationSpeed", "Per second: how fast the look point closes on the target.")
        .FieldDoc("minDistance", "Viewpoints this close to the target are not chosen.")
        .FieldDoc("fovCurve", "Vertical field of view in degrees by distance to the target.")
        .FieldDoc("autoChange", "Start cutting before the first frame.")
        .FieldDoc("target", "The subject.");
}
