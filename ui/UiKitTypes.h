#pragma once

namespace engine {
class TypeRegistry;
}

// The component types of the UI kit, for templates, scenes and the packer's checks. Added to the
// registry with engine::TypeRegistry::Global().AddModule(&RegisterUiKitTypes).
void RegisterUiKitTypes(engine::TypeRegistry& registry);
