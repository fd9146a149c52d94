#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"

#include <string>
#include <vector>

namespace serialize_test {

// Every hook of every spy, in order, as "<hook> <node name>".
std::vector<std::string>& HookLog();

// A behaviour with a field of each reference shape and a hook spy.
class Linker : public engine::Behaviour {
    ENGINE_COMPONENT(Linker)

    float speed = 1.0f;
    std::string label;
    engine::WeakRef<engine::Transform> target;
    engine::WeakRef<engine::Node> buddy;
    engine::WeakRef<Linker> peer;
    std::vector<engine::WeakRef<engine::Node>> waypoints;

    void Awake() override { HookLog().push_back("Awake " + name()); }
    void OnEnable() override { HookLog().push_back("OnEnable " + name()); }
    void OnDisable() override { HookLog().push_back("OnDisable " + name()); }
    void OnDestroy() override { HookLog().push_back("OnDestroy " + name()); }
};

// Not registered on purpose.
class Stranger : public engine::Component {
    ENGINE_COMPONENT(Stranger)
};

// Registers Linker (idempotent).
void RegisterSerializeTestTypes();

}  // namespace serialize_test
