/*
 * Publishes the GameEvent constants to scripts through one chained luabind registration. The C++
 * constants themselves are passed as values, so scripts and native code share the same ids.
 */
#include "luabind/LuaBind.h"
#include "shell/GameEvent.h"

namespace TvFramework {

// Scripts create instances only to read the ids by name; the class table serves as well.
void RegisterGameEvent(luabind::Registry& registry) {
    // The numbers in the Doc texts are typed by hand, so renumbering an id in GameEvent means
    // editing its text here too.
    luabind::Class<GameEvent>(registry, "GameEvent")
        .Constructor<>()
        .Doc("The ids of the shell's events (EventDispatcher).")
        .Constant("REBOOT_GAME", GameEvent::REBOOT_GAME)
        .Doc("Restarts the interpreter after a patch (0).")
        .Constant("LOADING_START", GameEvent::LOADING_START)
        .Doc("The loading view appears (1).")
        .Constant("LOADING_PROGRESS", GameEvent::LOADING_PROGRESS)
        .Doc("Loading progress, data: a number 0..1 (2).")
        .Constant("UPDATE_MESSAGE", GameEvent::UPDATE_MESSAGE)
        .Doc("A text for the loading view (3).")
        .Constant("UPDATE_PROGRESS", GameEvent::UPDATE_PROGRESS)
        .Doc("Patch progress (4).")
        .Constant("LOADING_END", GameEvent::LOADING_END)
        .Doc("The loading view goes (5).");
}

}  // namespace TvFramework
