#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::test {

// Records every hook it receives as "<id>:<Hook>" into a shared log; optional actions run inside
// the hooks so a test can change the tree mid-walk.
class Spy : public Behaviour {
    ENGINE_COMPONENT(Spy)

    Spy(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}

    std::function<void(Spy&)> onAwake, onEnable, onStart, onFixedUpdate, onUpdate, onLateUpdate, onDisable,
        onDestroy;
    // Off by default: most tests step 1/60 s frames, which makes fixed steps come and go.
    bool recordFixedUpdate = false;

    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void Start() override { Hook("Start", onStart); }
    void FixedUpdate() override {
        if (recordFixedUpdate) {
            Hook("FixedUpdate", onFixedUpdate);
        }
    }
    void Update() override { Hook("Update", onUpdate); }
    void LateUpdate() override { Hook("LateUpdate", onLateUpdate); }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }
    void OnApplicationFocus(bool focused) override { Record(focused ? "Focus:true" : "Focus:false"); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause:true" : "Pause:false"); }

    void Record(const std::string& what) { log_->push_back(id_ + ":" + what); }
    const std::string& id() const { return id_; }

  private:
    void Hook(const char* name, const std::function<void(Spy&)>& action) {
        Record(name);
        if (action) {
            action(*this);
        }
    }

    std::vector<std::string>* log_;
    std::string id_;
};

// Only Update is overridden: the other per-frame hooks must cost nothing.
class UpdateCounter : public Behaviour {
    ENGINE_COMPONENT(UpdateCounter)
    void Update() override { ++updates; }
    int updates = 0;
};

}  // namespace engine::test
