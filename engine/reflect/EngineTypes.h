#pragma once

#include "engine/reflect/Reflect.h"

// The reflected classes of the engine library. Their descriptions live in EngineTypes.cpp; a
// higher library declares the ones it needs across files with TV_REFLECT_DECLARE.
namespace engine {
class Node;
class Component;
class Behaviour;
class Transform;
class RectTransform;
}  // namespace engine

TV_REFLECT_DECLARE(engine::Node);
TV_REFLECT_DECLARE(engine::Component);
TV_REFLECT_DECLARE(engine::Behaviour);
TV_REFLECT_DECLARE(engine::Transform);
TV_REFLECT_DECLARE(engine::RectTransform);
