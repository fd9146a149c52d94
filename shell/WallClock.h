#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace TvFramework {

// Calendar time for the script utilities (timestamps, tick counts, dated file names).
// Separate from engine::Clock, which measures elapsed real time for the frame loop:
// tests inject a ManualWallClock to fix both the instant and the local zone.
class WallClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~WallClock() = default;
    // The current instant on the UTC clock.
    virtual TimePoint Now() const = 0;
    // Local time minus UTC at the given instant (daylight saving included).
    virtual std::chrono::seconds UtcOffset(TimePoint at) const = 0;

    static std::shared_ptr<const WallClock> Current();
    // nullptr restores the system clock.
    static void SetCurrent(std::shared_ptr<const WallClock> clock);
};

// The host's clock and time zone.
class SystemWallClock final : public WallClock {
  public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
    std::chrono::seconds UtcOffset(TimePoint at) const override;
};

// A fixed instant and zone offset, moved only by the test.
class ManualWallClock final : public WallClock {
  public:
    ManualWallClock() = default;
    ManualWallClock(TimePoint now, std::chrono::seconds offset) : now_(now), offset_(offset) {}

    TimePoint Now() const override { return now_; }
    std::chrono::seconds UtcOffset(TimePoint) const override { return offset_; }

    void Set(TimePoint now) { now_ = now; }
    void SetUtcOffset(std::chrono::seconds offset) { offset_ = offset; }
    void Advance(std::chrono::system_clock::duration by) { now_ += by; }

    // The instant at which the local calendar shows the given date and time.
    static TimePoint FromLocal(int year, int month, int day, int hour, int minute, int second,
                               std::chrono::seconds offset);

  private:
    TimePoint now_{};
    std::chrono::seconds offset_{0};
};

// Broken-down local calendar time of an instant under a clock's zone.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    // Sub-second part in 100 ns units, 0..9'999'999.
    int64_t subSecondTicks = 0;
};

LocalDateTime ToLocal(const WallClock& clock, WallClock::TimePoint at);

}  // namespace TvFramework
