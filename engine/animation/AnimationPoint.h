#pragma once

#include <vector>

#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/WeakRef.h"

namespace engine {

// The players of one kind (animators, simple players) stepped at the frame's animation point,
// in the order they were enabled. Disabled and destroyed ones leave through Leave; the walk
// copies the list first, since an event may enable or disable players.
template <typename Player>
class AnimationPoint {
  public:
    static void Join(Player* player) {
        State& state = Get();
        if (!state.resetHandler) {
            state.resetHandler = true;
            // Reset drops every frame hook; the next player to join puts ours back.
            Runtime::AddResetHandler([] {
                Get().hook = 0;
                Get().players.clear();
            });
        }
        if (state.hook == 0) {
            state.hook = Runtime::AddFrameHook(FramePoint::Animation, StepAll);
        }
        state.players.emplace_back(player);
    }
    static void Leave(Player* player) {
        std::erase_if(Get().players,
                      [player](const WeakRef<Player>& p) { return p.Get() == player || p.Get() == nullptr; });
    }

  private:
    struct State {
        std::vector<WeakRef<Player>> players;
        int hook = 0;
        bool resetHandler = false;
    };
    static State& Get() {
        static State state;
        return state;
    }
    static void StepAll() {
        const std::vector<WeakRef<Player>> players = Get().players;
        const float delta = Time::deltaTime();
        for (const WeakRef<Player>& player : players) {
            if (Player* live = player.Get(); live != nullptr && live->isActiveAndEnabled()) {
                live->Advance(delta);
            }
        }
    }
};

}  // namespace engine
