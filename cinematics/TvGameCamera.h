#pragma once

#include <vector>

#include "cinematics/CameraPosCfg.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

class MotionBlurEffects;
namespace engine {
class Camera;
}

// A follow camera: the rig keeps an offset and an angle from its target, eases between framings
// (CameraPosCfg) by per-frame factors, runs the screen motion blur below it while it moves, and
// shakes the camera node below it so that the shake adds to the follow motion. Needs a
// MotionBlurEffects and a camera below its node. Main thread only.
class TvGameCamera : public engine::Behaviour {
    ENGINE_COMPONENT(TvGameCamera)

  public:
    static constexpr int DIR_ALL = 0;
    static constexpr int DIR_HORIZON = 1;
    static constexpr int DIR_VERTICAL = 2;

    std::vector<CameraPosCfg> cameraConfigs;
    engine::WeakRef<engine::Node> target;
    // Nothing happens while this is false or there is no target.
    bool startFollow = true;
    // Applied in the next frame when it changes (or refresh is set); SetIndex does not count.
    int editIndex = 0;
    bool refresh = false;

    // Moves to framing idx; ignored outside cameraConfigs.
    void SetIndex(int idx);
    void SetOffset(const glm::vec3& offset);
    void SetEuler(const glm::vec3& euler);
    void SetT(float t);
    // Motion blur at blurValue for time seconds; time 0 switches it off at once.
    void SetBlur(float blurValue, float time);
    // Jumps to the end of the current move, turn and blur.
    void Complete();
    void SetShake(float time, float intensity);
    void SetShake(float time, float intensity, int dir);

    // Run-time state, for tools and tests.
    bool moving() const { return moving_; }
    bool rotating() const { return rotating_; }
    float m_t() const { return m_t_; }
    const glm::vec3& wantedOffset() const { return offset_; }
    const glm::vec3& wantedEuler() const { return euler_; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void UpdatePosition(const glm::vec3& goal, float f);
    void UpdateRotation(float f);
    void UpdateBlur(float f);
    void UpdateShake();
    void SwitchBlur(bool on);

    engine::WeakRef<MotionBlurEffects> motionBlur_;
    engine::WeakRef<engine::Camera> camera_;
    int appliedEditIndex_ = 0;
    bool firstUpdate_ = true;
    glm::vec3 offset_{0.0f};
    glm::vec3 euler_{0.0f};
    bool moving_ = false;
    bool rotating_ = false;
    float m_t_ = 0.3f;
    float blurTime_ = 0.0f;
    float blurValue_ = 0.0f;
    int shakeDir_ = DIR_VERTICAL;
    float shakeTime_ = 0.0f;
    float shakeIntensity_ = 0.0f;
};
