#pragma once

#include "engine/scene/Behaviour.h"

// Marks a node that cutscene actions work on; it has no behaviour in the running game.
class CutsceneTarget : public engine::Behaviour {
    ENGINE_COMPONENT(CutsceneTarget)
};
