#pragma once

namespace engine {
class TypeRegistry;
}

// The component types of the render effects kit (blur and motion effects, mirror and shadow
// cameras, material effects, template lightmaps, the frame-rate overlay), for templates, scenes
// and the packer's checks. Added with engine::TypeRegistry::Global().AddModule(&RegisterEffectsKitTypes).
void RegisterEffectsKitTypes(engine::TypeRegistry& registry);
