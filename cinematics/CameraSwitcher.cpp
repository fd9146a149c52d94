/*
 * Cuts a camera rig between viewpoints on a timer and keeps it turned towards a target in between.
 * Start finds the camera and may launch the AutoChange task, which picks a viewpoint and hands it
 * to ChangePosition. A cut sets or nudges followPoint, and Update then eases that same point back
 * onto the target.
 */
#include "cinematics/CameraSwitcher.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/task/Awaitables.h"

namespace {
// StopTask finds the running task by this name, so starting and stopping must share it.
constexpr const char* kAutoChange = "AutoChange";
}  // namespace

CameraSwitcher::CameraSwitcher() : fovCurve(engine::AnimationCurve::Linear(1.0f, 30.0f, 10.0f, 30.0f)) {}

void CameraSwitcher::Start() {
    gCamera = GetComponentInChildren<engine::Camera>();
    if (autoChange) {
        StartAutoChange();
    }
}

void CameraSwitcher::Update() {
    engine::Node* subject = target.Get();
    if (subject == nullptr) {
        return;
    }
    // Exponential decay makes the easing independent of frame rate: at speed 2, two frames of 0.05
    // s leave exp(-0.1) twice, the same exp(-0.2) as one frame of 0.1 s.
    float k = std::exp(-rotationSpeed * engine::Time::deltaTime());
    glm::vec3 subjectPosition = subject->transform()->position();
    followPoint = subjectPosition + (followPoint - subjectPosition) * k;
    transform()->LookAt(followPoint);
}

void CameraSwitcher::ChangePosition(engine::Node* destination, bool forceStable) {
    engine::Node* subject = target.Get();
    if (subject == nullptr || destination == nullptr || !isActiveAndEnabled()) {
        return;
    }
    engine::Transform* rig = transform();
    rig->SetPosition(destination->transform()->position());
    engine::Random& random = engine::Random::Global();
    if (random.value() < stability || forceStable) {
        followPoint = subject->transform()->position();
    } else {
        // The offset is added to the old look point, not to the subject, so the view drifts in
        // from where it was looking before.
        followPoint += random.insideUnitSphere();
    }
    rig->LookAt(followPoint);
    if (engine::Camera* cam = gCamera.Get()) {
        // Measured after the move, so the field of view fits the new viewpoint.
        cam->SetFieldOfView(
            fovCurve.Evaluate(glm::distance(subject->transform()->position(), rig->position())));
    }
}

void CameraSwitcher::SetFirstPoint() {
    ChangePosition(points.empty() ? nullptr : points[0].Get(), false);
}

void CameraSwitcher::StartAutoChange() {
    StartTask(AutoChange(), kAutoChange);
}

void CameraSwitcher::StopAutoChange() {
    StopTask(kAutoChange);
}

engine::Node* CameraSwitcher::ChooseAnotherPoint(engine::Node* current) const {
    // Picking among the qualifying viewpoints is the same draw as retrying until one qualifies,
    // and it ends when none does.
    std::vector<engine::Node*> candidates;
    engine::Node* subject = target.Get();
    for (const engine::WeakRef<engine::Node>& point : points) {
        engine::Node* node = point.Get();
        if (node == nullptr || node == current) {
            continue;
        }
        // Without a subject there is no distance to test, so every other live viewpoint qualifies.
        if (subject == nullptr ||
            glm::distance(node->transform()->position(), subject->transform()->position()) > minDistance) {
            candidates.push_back(node);
        }
    }
    if (candidates.empty()) {
        return current;
    }
    return candidates[static_cast<std::size_t>(
        engine::Random::Global().Range(0, static_cast<int>(candidates.size())))];
}

engine::Task CameraSwitcher::AutoChange() {
    engine::Node* current = points.empty() ? nullptr : points[0].Get();
    ChangePosition(current, false);
    // Held weakly because the node may be destroyed during the wait; it then reads as null and
    // excludes no viewpoint.
    engine::WeakRef<engine::Node> previous = current;
    while (true) {
        // The interval is read anew each round, so a change takes effect from the next wait.
        co_await engine::WaitForSeconds(interval);
        engine::Node* next = ChooseAnotherPoint(previous.Get());
        ChangePosition(next, false);
        previous = next;
    }
}
