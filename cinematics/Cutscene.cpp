/*
 * Runs a timeline of actions: Play starts the clock, Update advances it and hands it to
 * UpdateCutscene, and Stop ends the run. Each action's own playing flag makes it start once per
 * Reset. Messages can run script code that destroys the component, so steps after a send first
 * check a weak reference.
 */
#include "cinematics/Cutscene.h"

#include "engine/core/ScriptMessages.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/WeakRef.h"

void Cutscene::Start() {
    if (playOnStart) {
        Reset();
        Play();
    }
}

void Cutscene::Update() {
    if (!playing) {
        return;
    }
    // The test comes before the clock moves, so actions still run in the frame that passes the
    // end. With totalTime 1, curTime 0.98 and a step of 0.05, actions see 1.03 and the next frame
    // stops.
    if (curTime >= totalTime) {
        Stop();
        return;
    }
    curTime += engine::Time::deltaTime();
    UpdateCutscene(curTime);
}

void Cutscene::Reset() {
    for (CutsceneAction& action : actions) {
        action.playing = false;
    }
    curTime = 0.0f;
    playing = false;
}

void Cutscene::Play() {
    if (playing) {
        return;
    }
    playing = true;
    curTime = 0.0f;
    m_LastTimeScale = engine::Time::timeScale();
    SendMsgToGame("CUTSCENE_START");
}

void Cutscene::Stop() {
    if (playing) {
        // Cleared before the message, so a handler that calls Stop again sends no second
        // CUTSCENE_END.
        playing = false;
        engine::Time::SetTimeScale(m_LastTimeScale);
        const engine::WeakRef<Cutscene> self(this);
        SendMsgToGame("CUTSCENE_END");
        if (self.Get() == nullptr) {
            return;  // the script destroyed the cutscene at once (Node.DestroyImmediate)
        }
    }
    if (playEndDestroy) {
        engine::Object::Destroy(node());
    }
}

void Cutscene::UpdateCutscene(float time) {
    // By index: a message handler may change the list. It may also destroy the cutscene at once
    // (Node.DestroyImmediate), after which nothing of it may be touched.
    const engine::WeakRef<Cutscene> self(this);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        CutsceneAction& action = actions[i];
        if (action.playing) {
            action.UpdateAction(time);
        } else if (time >= action.startTime) {
            // A newly started action gets its first UpdateAction on the next frame, because the
            // two branches exclude each other.
            action.Play();
            if (self.Get() == nullptr) {
                return;
            }
        }
    }
}

void Cutscene::SendMsgToGame(const std::string& msg) {
    if (sendMsg) {
        engine::ScriptMessages::Send(msg);
    }
}
