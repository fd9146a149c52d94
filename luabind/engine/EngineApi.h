#pragma once

#include <string>

namespace luabind {
class Registry;
}
namespace engine {
class Component;
class Node;
}  // namespace engine

// Binds the engine's classes for scripts (nodes, transforms, cameras, renderers and materials,
// textures and sprites, UI controls, animator, audio, input, screen, time, application, stored
// settings, URL fetch, asset bundles, the log) into the registry's interpreter. The system's own
// classes build on these (they name them with Base<B>()), so this runs first. The Lua face of
// every class is described in docs/lua-engine-api.md.
void RegisterEngineApi(luabind::Registry& registry);

namespace luabind {

// Lets scripts add a component class by name (node:AddComponent("Name")) when its type has no
// reflected description with a factory in engine::TypeRegistry, the first place AddComponent
// looks. Classes bound by RegisterEngineApi are known already; a higher library calls this for its
// own component classes (at registration, before scripts run). A later call for a name replaces the
// earlier one.
using AddComponentFunction = engine::Component* (*)(engine::Node& node);
void AddComponentFactory(std::string name, AddComponentFunction add);

}  // namespace luabind
