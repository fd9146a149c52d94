#pragma once

#include <functional>
#include <vector>

#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "ui/UITweener.h"

class TweenPosition;
class TweenRotation;
namespace engine {
class Node;
}

// Plays a queue of moves and turns on one node, one after another, through the node's position
// and rotation tweens. Moves and turns are two channels that run side by side, each taking the
// next step of its own kind from the shared queue when its current step ends. A step starts from
// where the actor is, so a step queued while an earlier one of its kind runs starts where that
// one ends. A step's callback runs when it finishes, before the channel's next step starts; one
// that fails (throws) starts no next step and leaves the channel idle for the next Play.
class TvTweenDirector : public engine::Behaviour {
    ENGINE_COMPONENT(TvTweenDirector)

  public:
    static constexpr int TYPE_POSITION = 0;
    static constexpr int TYPE_ROTATION = 1;

    struct Command {
        // Target local position (TYPE_POSITION) or local Euler angles in degrees (TYPE_ROTATION).
        glm::vec3 value{0.0f};
        float delay = 0.0f;
        float duration = 0.0f;
        std::function<void()> callback;
        int type = TYPE_POSITION;
        UITweener::Method method = UITweener::Method::Linear;
    };

    engine::WeakRef<engine::Node> m_actor;
    engine::WeakRef<TweenPosition> m_tPosition;
    engine::WeakRef<TweenRotation> m_tRotation;
    std::vector<Command> m_commands;
    std::function<void()> m_onMoveCallback;
    std::function<void()> m_onRotateCallback;
    bool m_bInit = false;
    bool m_bMoving = false;
    bool m_bRotating = false;

    // Takes the actor's position and rotation tweens (adding them), leaving the actor where it is.
    void Init();
    // Places the actor (local position, local Euler degrees) first.
    void Init(const glm::vec3& pos, const glm::vec3& rot);

    void AddNextPosition(const glm::vec3& pos, float delay, float duration, std::function<void()> callback,
                         UITweener::Method method = UITweener::Method::Linear);
    void AddNextRotation(const glm::vec3& rot, float delay, float duration, std::function<void()> callback,
                         UITweener::Method method = UITweener::Method::Linear);

    // Starts each idle channel; nothing before Init.
    void Play();
    // Empties the queue; steps playing finish and call their callbacks, then the channels stop.
    void Clear() { m_commands.clear(); }

  private:
    void AddCommand(int type, const glm::vec3& value, float delay, float duration,
                    std::function<void()> callback, UITweener::Method method);
    void StartStep(int type);
    void FinishStep(int type);
    void onMoveFinished();
    void onRotateFinished();
};
