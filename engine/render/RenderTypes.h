#pragma once

#include "engine/reflect/Reflect.h"

// The reflected renderer classes (RenderTypes.cpp) and the render layer's asset decoders.
namespace engine {

// Registers Renderer, MeshRenderer, MeshFilter and SkinnedMeshRenderer (after Component) and
// the mesh decoder for bundle payloads of type "mesh".
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
