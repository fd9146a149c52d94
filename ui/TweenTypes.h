#pragma once

namespace engine {
class TypeRegistry;
}

// The tween package and the game's tweens, the director and the animator, in the registry.
void RegisterTweenTypes(engine::TypeRegistry& registry);
