#pragma once

#include "engine/core/Clock.h"
#include "engine/runtime/Runtime.h"

#include <gtest/gtest.h>

// The base fixture of engine-level tests: every test starts and ends with a clean engine (no scenes
// but an empty active one, no tasks, no frame hooks, time at zero, the built-in manual clock).
// Include as "tests/engine/runtime/EngineFixture.h".
//
// TearDown's reset runs the disable and destroy hooks of whatever is still alive and frees the
// frames of running tasks: hooks and tasks must not refer to the test body's locals by then.
namespace engine::test {

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override { Runtime::Reset(); }
    void TearDown() override { Runtime::Reset(); }

    // One frame; the built-in clock advances by the same delta.
    static void Step(double deltaSeconds = 1.0 / 60.0) { Runtime::Step(deltaSeconds); }
    static void StepFrames(int frames, double deltaSeconds = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) {
            Runtime::Step(deltaSeconds);
        }
    }
    // The built-in clock, for real-time waits independent of frame deltas.
    static ManualClock& clock() { return *Runtime::manualClock(); }
};

}  // namespace engine::test
