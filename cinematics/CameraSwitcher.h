#pragma once

#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Glm.h"
#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/Task.h"

// A director camera: cuts between authored viewpoints every `interval` seconds, looks at the
// subject through a smoothed look point (which a cut may start a little off the subject) and sets
// the field of view by the distance to the subject.
class CameraSwitcher : public engine::Behaviour {
    ENGINE_COMPONENT(CameraSwitcher)

  public:
    CameraSwitcher();

    // Kept for the scripts; not read here.
    std::string targetName;
    std::vector<engine::WeakRef<engine::Node>> points;
    float interval = 2.0f;
    // The chance that a cut looks straight at the subject.
    float stability = 0.5f;
    // Per second: how fast the look point closes on the subject.
    float rotationSpeed = 2.0f;
    // Viewpoints this close to the subject are not chosen.
    float minDistance = 0.5f;
    // Vertical field of view in degrees by distance to the subject.
    engine::AnimationCurve fovCurve;
    bool autoChange = true;
    engine::WeakRef<engine::Node> target;

    glm::vec3 followPoint{0.0f};
    engine::WeakRef<engine::Camera> gCamera;

    // Cuts to destination; with forceStable (or by the stability chance) looking straight at the
    // subject. Nothing without a target or while disabled.
    void ChangePosition(engine::Node* destination, bool forceStable);
    void SetFirstPoint();
    void StartAutoChange();
    void StopAutoChange();
    // A random viewpoint other than current and farther than minDistance from the subject; current
    // itself when no other qualifies.
    engine::Node* ChooseAnotherPoint(engine::Node* current) const;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Task AutoChange();
};
