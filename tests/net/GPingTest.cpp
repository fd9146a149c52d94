#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "net/GPing.h"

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

// Read during static initialisation, before any test can touch the default clock.
const double kTestProcessStart = engine::SteadyClock().Now();

TEST(GPingTest, DefaultClockCountsFromStartNotFromTheSteadyClockEpoch) {
    GPing ping;
    ping.Pong();  // no Ping(): records the whole time since start
    const double sinceProcessStart = engine::SteadyClock().Now() - kTestProcessStart;
    EXPECT_GE(GPing::DefaultClock().Now(), 0.0);
    EXPECT_LE(ping.GetValue(), static_cast<int32_t>(sinceProcessStart * 1000.0) + 1);
}
