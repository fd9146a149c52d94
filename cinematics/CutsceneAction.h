#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/WeakRef.h"

class FollowCurve;

// What an action does when its start time comes; the values are the authored integers.
enum class CutsceneActionType : int {
    PlayCurve = 0,
    PlayAnimator = 1,
    PlayAnimation = 2,
    SendMsg = 3,
    HideTarget = 4,
    ShowTarget = 5,
    ShowTalk = 6,
    TimeScale = 7,
    SetSubAnim = 8,
    PlaySound = 9,
};

// One step of a cutscene's timeline: at startTime it does its type's work on target with param.
class CutsceneAction {
  public:
    // A label for authors only.
    std::string name;
    CutsceneActionType actionType = CutsceneActionType::PlayCurve;
    // Trimmed of surrounding white space when the action starts.
    std::string param;
    // Seconds of cutscene time.
    float startTime = 0.0f;
    // Ignored by the message and time-scale types.
    engine::WeakRef<engine::Node> target;
    // Set when the action starts; only Cutscene::Reset clears it.
    bool playing = false;
    // The target's follower, found when a PlayCurve action starts.
    engine::WeakRef<FollowCurve> followCurve;

    // 1 when other starts earlier, -1 when later, 0 at the same time: the authoring order.
    int CompareTo(const CutsceneAction& other) const;
    void Play();
    // Drives a started PlayCurve action's follower at cutscene time `time` until its motion ends.
    void UpdateAction(float time);

  private:
    void PlayCurveOnTarget(engine::Node* node);
};
