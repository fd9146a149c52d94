/*
 * Runs queued position and rotation tweens on one actor, as two independent channels sharing a
 * single command list. Init creates the tweens and has to come before Play, which otherwise
 * returns at once. Play starts each idle channel; from then on a tween's onFinished leads through
 * FinishStep to the next StartStep, until no command of that type is left. Order holds within a
 * type but not between types, so a queued move and a queued turn run side by side.
 */
#include "ui/TvTweenDirector.h"

#include <algorithm>

#include "engine/math/Quaternion.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"

void TvTweenDirector::Init() {
    if (m_actor.Get() == nullptr) {
        // Without an actor the director drives its own node, and the choice is stored because
        // StartStep reads m_actor again.
        m_actor = node();
    }
    engine::Node* actor = m_actor.Get();
    engine::Transform* place = actor->transform();
    // The weak handle makes a callback outliving the director do nothing.
    const engine::WeakRef<TvTweenDirector> self(this);
    // Both tweens are begun towards the pose the actor already has, so creating them asks for no
    // movement.
    TweenPosition* move = TweenPosition::Begin(actor, 0.0f, place->localPosition());
    move->onFinished = [self] {
        if (TvTweenDirector* director = self.Get()) {
            director->onMoveFinished();
        }
    };
    m_tPosition = move;
    TweenRotation* turn = TweenRotation::Begin(actor, 0.0f, place->localRotation());
    turn->onFinished = [self] {
        if (TvTweenDirector* director = self.Get()) {
            director->onRotateFinished();
        }
    };
    m_tRotation = turn;
    m_bInit = true;
}

void TvTweenDirector::Init(const glm::vec3& pos, const glm::vec3& rot) {
    engine::Node* actor = m_actor.Get() != nullptr ? m_actor.Get() : node();
    // The pose is applied before Init(), which reads it back from the actor as the tweens' target.
    actor->transform()->SetLocalPosition(pos);
    actor->transform()->SetLocalRotation(engine::EulerToQuat(rot));
    Init();
}

void TvTweenDirector::AddNextPosition(const glm::vec3& pos, float delay, float duration,
                                      std::function<void()> callback, UITweener::Method method) {
    AddCommand(TYPE_POSITION, pos, delay, duration, std::move(callback), method);
}

void TvTweenDirector::AddNextRotation(const glm::vec3& rot, float delay, float duration,
                                      std::function<void()> callback, UITweener::Method method) {
    AddCommand(TYPE_ROTATION, rot, delay, duration, std::move(callback), method);
}

void TvTweenDirector::AddCommand(int type, const glm::vec3& value, float delay, float duration,
                                 std::function<void()> callback, UITweener::Method method) {
    // Appending keeps each channel first in, first out. Nothing starts here: on an idle channel
    // the command waits for Play, on a busy one it is reached as the steps before it finish.
    m_commands.push_back(Command{value, delay, duration, std::move(callback), type, method});
}

void TvTweenDirector::Play() {
    if (!m_bInit) {
        return;
    }
    // A busy channel is left alone, so calling Play again neither restarts nor skips a step.
    if (!m_bMoving) {
        StartStep(TYPE_POSITION);
    }
    if (!m_bRotating) {
        StartStep(TYPE_ROTATION);
    }
}

void TvTweenDirector::StartStep(int type) {
    const bool moving = type == TYPE_POSITION;
    bool& busy = moving ? m_bMoving : m_bRotating;
    // With move A, turn R and move B queued, Play takes A and R together, and B starts when A has
    // finished, whether or not R is done.
    auto next = std::find_if(m_commands.begin(), m_commands.end(),
                             [type](const Command& command) { return command.type == type; });
    UITweener* tween = moving ? static_cast<UITweener*>(m_tPosition.Get()) : m_tRotation.Get();
    engine::Node* actor = m_actor.Get();
    // Running out of commands is how a channel goes idle. If the tween or the actor is gone, the
    // command stays queued.
    if (next == m_commands.end() || tween == nullptr || actor == nullptr) {
        busy = false;
        return;
    }
    // Moved into a local first, because the erase destroys the queued element and invalidates
    // next.
    Command command = std::move(*next);
    m_commands.erase(next);
    engine::Transform* place = actor->transform();
    if (moving) {
        TweenPosition* move = m_tPosition.Get();
        // Read when the step starts, not when it was queued, so the move continues from wherever
        // the actor is now.
        move->from = place->localPosition();
        move->to = command.value;
        m_onMoveCallback = std::move(command.callback);
    } else {
        TweenRotation* turn = m_tRotation.Get();
        // Steps turn by Euler angles, and both ends are passed on unadjusted: from 350 to a queued
        // 10 is handed over as just that, with no choice here of the shorter way round.
        turn->from = place->localEulerAngles();
        turn->to = command.value;
        m_onRotateCallback = std::move(command.callback);
    }
    tween->delay = command.delay;
    tween->duration = command.duration;
    tween->method = command.method;
    // Set before the tween starts, so if it finished at once the nested StartStep would have the
    // last word on the flag.
    busy = true;
    // The same tween object serves each step of its channel, so it is rewound once its new values
    // are in place and before it plays.
    tween->ResetToBeginning();
    tween->PlayForward();
}

void TvTweenDirector::FinishStep(int type) {
    const bool moving = type == TYPE_POSITION;
    // Held for the call: the callback may queue and play, which replaces the channel's callback.
    const std::function<void()> callback = moving ? m_onMoveCallback : m_onRotateCallback;
    if (callback) {
        // The callback may also destroy the director; then nothing follows.
        const engine::WeakRef<TvTweenDirector> self(this);
        try {
            // For a step begun by StartStep the channel still counts as busy here, so a Play
            // inside the callback does not start it; a command queued by the callback is found by
            // the StartStep below.
            callback();
        } catch (...) {
            // No next step; the channel is idle, so a later Play goes on with the queue.
            if (self.Get() != nullptr) {
                (moving ? m_bMoving : m_bRotating) = false;
            }
            throw;
        }
        if (self.Get() == nullptr) {
            return;
        }
    }
    StartStep(type);
}

void TvTweenDirector::onMoveFinished() {
    FinishStep(TYPE_POSITION);
}

void TvTweenDirector::onRotateFinished() {
    FinishStep(TYPE_ROTATION);
}

// Scripts do not reach the director; templates may hold one with its actor.
TV_REFLECT(TvTweenDirector, "TvTweenDirector", engine::Behaviour) {
    type.Field("m_actor", &TvTweenDirector::m_actor, engine::FieldFlags::ScriptHidden);
}
