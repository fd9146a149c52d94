/*
 * Describes the scene graph classes to the reflection system and registers them, together with the
 * curve, camera, audio, render, animation and UI types. Each TV_REFLECT block names a type and its
 * base, then lists properties as a getter and, where writing is allowed, a setter.
 * RegisterEngineTypes puts the descriptions into a registry. The name strings are what scripts and
 * templates refer to, so changing one breaks existing content even when the C++ still compiles.
 */
#include "engine/reflect/EngineTypes.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/AnimationCurve.h"
#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"

using engine::Behaviour;
using engine::Component;
using engine::FieldFlags;
using engine::Node;
using engine::RectTransform;
using engine::Transform;

// Described beside their classes.
TV_REFLECT_DECLARE(engine::Keyframe);
TV_REFLECT_DECLARE(engine::AnimationCurve);
TV_REFLECT_DECLARE(engine::Camera);
TV_REFLECT_DECLARE(engine::AudioSource);
TV_REFLECT_DECLARE(engine::AudioListener);

// The engine's own classes are described here rather than beside them: the scene graph stays free
// of reflection headers, and one file shows what scripts and templates can reach.

TV_REFLECT(Node, "Node", void) {
    // activeSelf and activeInHierarchy have getters only, so neither can be set through its
    // property; transform likewise hands out the node's Transform and cannot be replaced.
    type.Property("name", &Node::name, &Node::SetName)
        .Property("tag", &Node::tag, &Node::SetTag)
        .Property("layer", &Node::layer, &Node::SetLayer)
        .Property("activeSelf", &Node::activeSelf)
        .Property("activeInHierarchy", &Node::activeInHierarchy)
        .Property("transform", &Node::transform);
}

TV_REFLECT(Component, "Component", void) {
    type.Property("node", &Component::node)
        .Property("transform", &Component::transform)
        .Property("name", &Component::name)
        .Property("tag", &Component::tag)
        .Property("enabled", &Component::enabled)
        .Property("isActiveAndEnabled", &Component::isActiveAndEnabled);
}

// Component lists enabled with a getter only; the same name is listed again here with a setter,
// which makes it writable from this level down.
TV_REFLECT(Behaviour, "Behaviour", Component) {
    type.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
}

TV_REFLECT(Transform, "Transform", Component) {
    // Local position, rotation and scale carry no flag. The world and Euler forms restate the same
    // placement and are Transient, as are parent, forward and hasChanged. lossyScale, childCount,
    // right and up have no setter at all.
    type.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles,
                  FieldFlags::Transient)
        .Property("position", &Transform::position, &Transform::SetPosition, FieldFlags::Transient)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation, FieldFlags::Transient)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles, FieldFlags::Transient)
        .Property("lossyScale", &Transform::lossyScale)
        .Property(
            "parent", &Transform::parent, [](Transform& t, Transform* parent) { t.SetParent(parent); },
            FieldFlags::Transient)
        .Property("childCount", &Transform::childCount)
        .Property("forward", &Transform::forward, &Transform::SetForward, FieldFlags::Transient)
        .Property("right", &Transform::right)
        .Property("up", &Transform::up)
        .Property("hasChanged", &Transform::hasChanged, &Transform::SetHasChanged, FieldFlags::Transient);
}

// Saved after the Transform fields, so the anchored position has the last word on x and y.
TV_REFLECT(RectTransform, "RectTransform", Transform) {
    // offsetMin and offsetMax can be written but are Transient, unlike the five layout values
    // before them; rect is read-only.
    type.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin, FieldFlags::Transient)
        .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax, FieldFlags::Transient)
        .Property("rect", &RectTransform::rect);
}

namespace engine {

// Lists a type after those it builds on: Keyframe before the curve that holds a list of them,
// Component before Behaviour and Transform, Transform before RectTransform. A new class needs both
// its description and a Register call, here or in one of the three functions called at the end.
void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<Keyframe>();
    registry.Register<AnimationCurve>();
    registry.Register<Node>();
    registry.Register<Component>();
    registry.Register<Behaviour>();
    registry.Register<Transform>();
    registry.Register<RectTransform>();
    registry.Register<engine::Camera>();
    registry.Register<engine::AudioSource>();
    registry.Register<engine::AudioListener>();
    RegisterRenderTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterUiTypes(registry);
}

}  // namespace engine
