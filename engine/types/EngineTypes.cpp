/*
 * Hands the type registry one function that registers the engine's reflected classes. The constant
 * at the end passes only a pointer to that function when it is initialised; the registering itself
 * happens when the registry calls the function. Core types are registered directly, and the rest
 * through one function for each area.
 */
#include "engine/types/EngineTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiTypes.h"

// These lines match the direct Register calls below one for one, in the same order.
TV_REFLECT_DECLARE(engine::Keyframe);
TV_REFLECT_DECLARE(engine::AnimationCurve);
TV_REFLECT_DECLARE(engine::Node);
TV_REFLECT_DECLARE(engine::Component);
TV_REFLECT_DECLARE(engine::Behaviour);
TV_REFLECT_DECLARE(engine::Transform);
TV_REFLECT_DECLARE(engine::RectTransform);
TV_REFLECT_DECLARE(engine::Camera);
TV_REFLECT_DECLARE(engine::AudioSource);
TV_REFLECT_DECLARE(engine::AudioListener);

namespace engine {

// Order matters here: Component precedes Behaviour and Transform precedes RectTransform, so a base
// is known before a class that derives from it.
void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<Keyframe>();
    registry.Register<AnimationCurve>();
    registry.Register<Node>();
    registry.Register<Component>();
    registry.Register<Behaviour>();
    registry.Register<Transform>();
    registry.Register<RectTransform>();
    registry.Register<Camera>();
    registry.Register<AudioSource>();
    registry.Register<AudioListener>();
    RegisterRenderTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterUiTypes(registry);
}

namespace {
// Every program that links the engine carries this library whole (engine/CMakeLists.txt), so the
// list is installed before main and the registry below never names it.
[[maybe_unused]] const bool kInstalled = (TypeRegistry::InstallEngineTypes(&RegisterEngineTypes), true);
}  // namespace

}  // namespace engine
