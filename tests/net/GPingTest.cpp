#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "net/GPing.h"
#include "tests/engine/runtime/EngineFixture.h"

using DaxFramework::GPing;

namespace {

void Sample(GPing& ping, engine::ManualClock& clock, double seconds) {
    ping.Ping();
    clock.Advance(seconds);
    ping.Pong();
}

}  // namespace

TEST(GPingTest, AveragesTheLastTenSamples) {
    engine::ManualClock clock;
    clock.Set(100.0);
    GPing ping(clock);
    EXPECT_EQ(ping.GetValue(), 0);  // no samples
    for (int i = 0; i < 12; ++i) {
        Sample(ping, clock, 0.1);
    }
    EXPECT_EQ(ping.GetValue(), 100);
    Sample(ping, clock, 0.4);
    Sample(ping, clock, 0.4);
    EXPECT_EQ(ping.SampleCount(), 10);
    EXPECT_EQ(ping.GetValue(), 160);
}

TEST(GPingTest, TimeoutIsStrictlyAfterTenSeconds) {
    engine::ManualClock clock;
    GPing ping(clock);
    EXPECT_FALSE(ping.IsTimeout());
    ping.Ping();  // at time 0: still an outstanding probe
    clock.Advance(10.0);
    EXPECT_FALSE(ping.IsTimeout());
    clock.Advance(0.001);
    EXPECT_TRUE(ping.IsTimeout());
    ping.Clear();  // does not cancel the probe
    EXPECT_TRUE(ping.IsTimeout());
    EXPECT_EQ(ping.GetValue(), 0);
    ping.Pong();
    EXPECT_FALSE(ping.IsTimeout());
    EXPECT_EQ(ping.GetValue(), 10001);
}

TEST(GPingTest, PongWithoutPingRecordsTheTimeSinceStart) {
    engine::ManualClock clock;
    clock.Set(2.5);
    GPing ping(clock);
    ping.Pong();
    EXPECT_EQ(ping.GetValue(), 2500);
}

class GPingEngineClockTest : public engine::test::EngineFixture {};

// By default a probe's age is the engine's real time: it follows the frames of a headless run,
// counts from the engine's start and ignores the time scale.
TEST_F(GPingEngineClockTest, DefaultClockIsTheEnginesRealTime) {
    engine::Time::SetTimeScale(0.25f);
    Step(1.25);
    GPing ping;
    ping.Pong();  // no Ping(): the whole time since start
    EXPECT_EQ(ping.GetValue(), 1250);

    ping.Clear();
    ping.Ping();
    Step(4.0);
    Step(4.0);
    EXPECT_FALSE(ping.IsTimeout());
    Step(2.5);
    EXPECT_TRUE(ping.IsTimeout());
    ping.Pong();
    EXPECT_EQ(ping.GetValue(), 10500);
}
