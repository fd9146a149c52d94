/*
 * Registers the frame-rate readout with Lua: the fields are exposed through one Fields call, with
 * a text added for the interval, and str is bound as a static property of the class.
 */
#include "effects/ShowFps.h"
#include "luabind/engine/EngineBinding.h"

void RegisterShowFps(luabind::Registry& registry) {
    luabind::ComponentClass<ShowFps>(registry, "ShowFps")
        .Base<engine::Behaviour>()
        .Doc(
            "A testers' readout of the frame rate, memory and processors, drawn in red in the top-left "
            "corner.")
        .Fields()
        .FieldDoc("f_UpdateInterval", "Seconds of real time per frame-rate measurement (default 0.5).")
        .StaticProperty("str", &ShowFps::str)
        .Doc("Shown after \"FPS:\" instead of the rate while not empty; shared by every ShowFps.");
}
