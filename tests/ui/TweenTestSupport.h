#pragma once

#include <vector>

#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "ui/UITweener.h"

namespace ui_test {

// A tween that records every factor it is handed, with the frame it came in.
class SpyTween : public UITweener {
    ENGINE_COMPONENT(SpyTween)

  public:
    struct Call {
        float factor;
        bool isFinished;
        int frame;
    };
    std::vector<Call> calls;

    void OnUpdate(float factor, bool isFinished) override {
        calls.push_back({factor, isFinished, engine::Time::frameCount()});
    }
};

// Runs frames of `delta` until `done()` or `limit` frames; returns the frames run.
template <typename Done>
int StepUntil(Done done, double delta, int limit = 10000) {
    int frames = 0;
    while (!done() && frames < limit) {
        engine::Runtime::Step(delta);
        ++frames;
    }
    return frames;
}

}  // namespace ui_test
