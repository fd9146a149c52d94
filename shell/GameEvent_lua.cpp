#include "luabind/LuaBind.h"
#include "shell/GameEvent.h"

namespace TvFramework {

// Scripts create instances only to read the ids by name; the class table serves as well.
void RegisterGameEvent(luabind::Registry& registry) {
    luabind::Class<GameEvent>(registry, "GameEvent")
        .Constructor<>()
        .Constant("REBOOT_GAME", GameEvent::REBOOT_GAME)
        .Constant("LOADING_START", GameEvent::LOADING_START)
        .Constant("LOADING_PROGRESS", GameEvent::LOADING_PROGRESS)
        .Constant("UPDATE_MESSAGE", GameEvent::UPDATE_MESSAGE)
        .Constant("UPDATE_PROGRESS", GameEvent::UPDATE_PROGRESS)
        .Constant("LOADING_END", GameEvent::LOADING_END);
}

}  // namespace TvFramework
