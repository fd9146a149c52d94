#pragma once

#include "engine/reflect/Reflect.h"

// The reflected animation classes (AnimationTypes.cpp) and the animation asset decoders.
namespace engine {

// Registers Animator (after Behaviour) and the decoders of bundle payloads of type "skeleton",
// "clip" and "controller".
void RegisterAnimationTypes(TypeRegistry& registry);

}  // namespace engine
