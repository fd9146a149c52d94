#pragma once

#include "engine/scene/Behaviour.h"

// Marks a control point node of a Curve. It has no behaviour in the running game.
class CurvePoint : public engine::Behaviour {
    ENGINE_COMPONENT(CurvePoint)
};
