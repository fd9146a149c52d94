#pragma once

#include <string>
#include <vector>

#include "cinematics/CutsceneAction.h"
#include "engine/scene/Behaviour.h"

// A timeline authored on a node: while playing it advances its own clock by the scaled frame time
// and starts each action when the clock passes the action's start time. It tells the scripts
// ("_G.sendMsg") when a run starts and ends, and restores the time scale of the run's start when
// it ends. Main thread only.
class Cutscene : public engine::Behaviour {
    ENGINE_COMPONENT(Cutscene)

  public:
    // Seconds.
    float totalTime = 0.0f;
    // Reset and Play before the first frame.
    bool playOnStart = false;
    // Destroy the node on Stop.
    bool playEndDestroy = false;
    // Whether "CUTSCENE_START" and "CUTSCENE_END" are sent.
    bool sendMsg = true;
    std::vector<CutsceneAction> actions;
    // Asks the authoring tool to sort `actions`; the running game ignores it.
    bool sortList = false;

    bool playing = false;
    float curTime = 0.0f;
    float m_LastTimeScale = 1.0f;

    // Every action back to not started, the clock to 0, not playing. Targets and the time scale
    // are left as they are.
    void Reset();
    // Starts a run unless one is going. Actions that already ran stay started.
    void Play();
    // Ends a run (restoring the time scale, "CUTSCENE_END"); then destroys the node when
    // playEndDestroy is set, also when no run was going.
    void Stop();
    void UpdateCutscene(float time);
    void SendMsgToGame(const std::string& msg);

  protected:
    void Start() override;
    void Update() override;
};
