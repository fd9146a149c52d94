#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace engine {

// The engine-wide type list: every reflected class of the engine libraries, bases first. Each
// class's description lives beside the class; adding one is a line here. The list sits at the top
// of the engine because it names classes of every engine library; the registry runs it on first
// use of TypeRegistry::Global().
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
