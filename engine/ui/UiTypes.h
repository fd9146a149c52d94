#pragma once

#include "engine/reflect/Reflect.h"

// The reflected classes of the UI and their descriptions (UiTypes.cpp). Field names are listed in
// docs/ui.md.
namespace engine {

// Registers every UI type; runs after RegisterEngineTypes (it needs Behaviour and Component).
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace engine
