/*
 * Keeps the rig at an offset from its target and eases it from one framing to the next. The
 * setters only record wanted values and raise flags or timers; Update then works through position,
 * rotation, blur and shake in that order, each step ending itself on arrival or when its time runs
 * out. Position and angles act on the rig, while the shake moves only the camera node below it.
 */
#include "cinematics/TvGameCamera.h"

#include <algorithm>
#include <utility>

#include "effects/MotionBlurEffects.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace {
// Closer than this to the wanted place or angles counts as arrived.
constexpr float kArrived = 0.05f;
// Once arrived, the rig keeps following its target by this much of the way per frame.
constexpr float kFollow = 0.1f;
}  // namespace

// The two lookups come before SetIndex because SetBlur already reaches for the blur component.
void TvGameCamera::Start() {
    motionBlur_ = GetComponentInChildren<MotionBlurEffects>();
    camera_ = GetComponentInChildren<engine::Camera>();
    SetIndex(0);
}

// An index out of range leaves the current framing untouched, which also covers an empty
// cameraConfigs.
void TvGameCamera::SetIndex(int idx) {
    if (idx < 0 || idx >= static_cast<int>(cameraConfigs.size())) {
        return;
    }
    const CameraPosCfg& framing = cameraConfigs[static_cast<std::size_t>(idx)];
    SetOffset(framing.offset);
    SetEuler(framing.euler);
    SetT(framing.t);
    SetBlur(framing.blurValue, framing.blurTime);
}

void TvGameCamera::SetOffset(const glm::vec3& offset) {
    offset_ = offset;
    moving_ = true;
}

void TvGameCamera::SetEuler(const glm::vec3& euler) {
    euler_ = euler;
    rotating_ = true;
}

void TvGameCamera::SetT(float t) {
    m_t_ = t;
}

void TvGameCamera::SetBlur(float blurValue, float time) {
    blurTime_ = time;
    blurValue_ = blurValue;
    SwitchBlur(time > 0.0f);
    if (MotionBlurEffects* blur = motionBlur_.Get()) {
        // Restarts the ramp: UpdateBlur eases the intensity from zero towards blurValue_.
        blur->Intensity = 0.0f;
    }
}

void TvGameCamera::SwitchBlur(bool on) {
    if (MotionBlurEffects* blur = motionBlur_.Get()) {
        blur->startBlur = on;
    }
}

// Without a target there is no place to jump to, so the rig stays put, but the move still counts
// as done. A running shake is not touched.
void TvGameCamera::Complete() {
    engine::Transform* rig = transform();
    if (engine::Node* followed = target.Get()) {
        rig->SetPosition(followed->transform()->position() + offset_);
    }
    moving_ = false;
    rig->SetLocalEulerAngles(euler_);
    rotating_ = false;
    blurTime_ = 0.0f;
    SwitchBlur(false);
}

void TvGameCamera::SetShake(float time, float intensity) {
    SetShake(time, intensity, DIR_VERTICAL);
}

void TvGameCamera::SetShake(float time, float intensity, int dir) {
    shakeTime_ = time;
    shakeIntensity_ = intensity;
    shakeDir_ = dir;
}

void TvGameCamera::Update() {
    engine::Node* followed = target.Get();
    // Returning here also holds the blur and shake timers and leaves firstUpdate_ set, so a target
    // assigned later still finds the first framing's blur waiting.
    if (!startFollow || followed == nullptr) {
        return;
    }
    // The motion blur clears its switch in its own Start, which may run after this one's: the
    // first framing's blur would be lost before it was ever drawn.
    if (std::exchange(firstUpdate_, false) && blurTime_ > 0.0f) {
        SwitchBlur(true);
    }
    // appliedEditIndex_ starts at 0, matching the SetIndex(0) in Start. An authored editIndex of 2
    // therefore differs in the first frame that has a target, and framing 2 replaces framing 0.
    if (refresh || editIndex != appliedEditIndex_) {
        SetIndex(editIndex);
        refresh = false;
        appliedEditIndex_ = editIndex;
    }
    // Per-frame factors: a frozen game (time scale 0) freezes a move but not the plain follow.
    const float f = m_t_ * engine::Time::timeScale();
    // The offset is added in world axes, so a target that turns on the spot does not swing the
    // camera around it.
    UpdatePosition(followed->transform()->position() + offset_, f);
    if (rotating_) {
        UpdateRotation(f);
    }
    if (blurTime_ > 0.0f) {
        UpdateBlur(f);
    }
    if (shakeTime_ > 0.0f) {
        UpdateShake();
    }
}

// Each frame covers a share of the remaining distance, so the approach slows towards the end. With
// f at 0.3, a gap of 10 units shrinks to 7, then 4.9. Arrival only changes the factor to kFollow
// for later frames; there is no snap, since the target may still be moving.
void TvGameCamera::UpdatePosition(const glm::vec3& goal, float f) {
    engine::Transform* rig = transform();
    const glm::vec3 position = rig->position();
    if (moving_) {
        if (engine::Distance(position, goal) < kArrived) {
            moving_ = false;
        }
        rig->SetPosition(engine::Lerp(position, goal, f));
    } else {
        rig->SetPosition(engine::Lerp(position, goal, kFollow));
    }
}

void TvGameCamera::UpdateRotation(float f) {
    engine::Transform* rig = transform();
    // As the engine reports them (0..360 each): a turn across 0 degrees goes the long way round.
    const glm::vec3 e = rig->localEulerAngles();
    if (engine::Distance(e, euler_) < kArrived) {
        rotating_ = false;
        // Unlike the position, the angles are set exactly on arrival, because nothing adjusts them
        // afterwards.
        rig->SetLocalEulerAngles(euler_);
    } else {
        rig->SetLocalEulerAngles(engine::Lerp(e, euler_, f));
    }
}

void TvGameCamera::UpdateBlur(float f) {
    blurTime_ -= engine::Time::deltaTime();
    MotionBlurEffects* blur = motionBlur_.Get();
    if (blurTime_ < 0.0f) {
        SwitchBlur(false);
    } else if (blur != nullptr) {
        // The factor is clamped because a high time scale can push it above 1, which would
        // overshoot blurValue_. From 0 towards 1 with f at 0.3, the intensity goes 0.3, then 0.51.
        blur->Intensity = blur->Intensity + (blurValue_ - blur->Intensity) * std::clamp(f, 0.0f, 1.0f);
    }
}

void TvGameCamera::UpdateShake() {
    shakeTime_ -= engine::Time::deltaTime();
    engine::Camera* cam = camera_.Get();
    if (cam == nullptr) {
        return;
    }
    engine::Transform* lens = cam->transform();
    if (shakeTime_ > 0.0f) {
        engine::Random& random = engine::Random::Global();
        // Scaled by 0.01, the draw becomes a fraction of the intensity: 40 with an intensity of
        // 0.5 shifts the lens by 0.2. Both numbers are drawn whatever the direction, and the
        // unused one is dropped.
        const int a = random.Range(-100, 100);
        const int b = random.Range(-100, 100);
        const bool across = shakeDir_ == DIR_ALL || shakeDir_ == DIR_HORIZON;
        const bool upDown = shakeDir_ == DIR_ALL || shakeDir_ == DIR_VERTICAL;
        lens->SetLocalPosition(glm::vec3(across ? shakeIntensity_ * static_cast<float>(a) * 0.01f : 0.0f,
                                         upDown ? shakeIntensity_ * static_cast<float>(b) * 0.01f : 0.0f,
                                         0.0f));
    } else {
        // The last shaken frame left the lens off centre, so the end of the shake puts it back at
        // the rig's origin.
        lens->SetLocalPosition(glm::vec3(0.0f));
    }
}
