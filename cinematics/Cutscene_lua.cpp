/*
 * Makes the cutscene timeline scriptable from Lua by binding Reset, Play and Stop directly to the
 * C++ methods. To replay a finished cutscene from the beginning, a script calls Reset and then
 * Play, the same pair that playOnStart runs. The per-frame stepping and the message helper are not
 * bound here.
 */
#include "cinematics/Cutscene.h"
#include "luabind/engine/EngineBinding.h"

void RegisterCutscene(luabind::Registry& registry) {
    using C = Cutscene;
    // Reset leaves the time scale as it is, so a script that interrupts a slowed run and wants the
    // earlier scale back has to call Stop while the run is still going.
    luabind::ComponentClass<C>(registry, "Cutscene")
        .Base<engine::Behaviour>()
        .Doc(
            "A timeline of actions on a node: moves targets along curves, shows and hides them, changes the "
            "time scale and sends messages (CUTSCENE_START, CUTSCENE_END, CUTSCENE_TALK, CUTSCENE_SOUND).")
        .Method("Reset", &C::Reset)
        .Doc("", "Marks every action not started and sets the clock to 0; stops without a message.")
        .Method("Play", &C::Play)
        .Doc("", "Starts a run (CUTSCENE_START) unless one is going; actions that already ran stay started.")
        .Method("Stop", &C::Stop)
        .Doc("",
             "Ends a run: restores the time scale of its start and sends CUTSCENE_END; destroys the node "
             "when playEndDestroy is set.")
        .Fields()
        .FieldDoc("totalTime", "The length of a run in seconds.")
        .FieldDoc("playOnStart", "Reset and play before the first frame.")
        .FieldDoc("playEndDestroy", "Destroy the node on Stop.")
        .FieldDoc("sendMsg", "Whether CUTSCENE_START and CUTSCENE_END are sent.")
        .FieldDoc("actions",
                  "The actions: {name, actionType, param, startTime, target} records. Reading gives a copy; "
                  "assign the whole list to change them.")
        .FieldDoc("sortList", "A request to the authoring tool; no effect in the game.");
}
