/*
 * Exposes the engine clock to scripts as properties of the class itself, so no Time instance is
 * needed.
 */
#include "engine/core/Time.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {

void RegisterTime(luabind::Registry& registry) {
    using engine::Time;
    // Only fixedDeltaTime, timeScale and maximumDeltaTime have setters; the others are read-only.
    // Four of the running clocks bind the AsDouble getters, which suits Lua's usual double numbers
    // and keeps small steps distinct after a long run.
    luabind::Class<Time>(registry, "Time")
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("time", &Time::timeAsDouble)
        .StaticProperty("unscaledTime", &Time::unscaledTimeAsDouble)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartupAsDouble)
        .StaticProperty("timeSinceLevelLoad", &Time::timeSinceLevelLoad)
        .StaticProperty("fixedTime", &Time::fixedTimeAsDouble)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .StaticProperty("maximumDeltaTime", &Time::maximumDeltaTime, &Time::SetMaximumDeltaTime)
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("inFixedTimeStep", &Time::inFixedTimeStep);
}

}  // namespace luabind
