/*
 * Keeps the process-wide wall clock and converts between instants and local calendar time. Current
 * and SetCurrent share one mutex-guarded slot, which starts with the system clock. ToLocal takes
 * its clock as an argument and asks it only for the zone offset, so it works alike with a system
 * or a manual clock.
 */
#include "shell/WallClock.h"

#include <ctime>
#include <mutex>

namespace TvFramework {

namespace {

struct ClockSlot {
    std::mutex mutex;
    std::shared_ptr<const WallClock> clock = std::make_shared<SystemWallClock>();
};

// The slot is built on first use, so it is ready even for a caller that runs during static
// initialization.
ClockSlot& Slot() {
    static ClockSlot slot;
    return slot;
}

}  // namespace

std::shared_ptr<const WallClock> WallClock::Current() {
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // The pointer is copied under the lock, so a caller's clock stays alive after SetCurrent
    // replaces it.
    return slot.clock;
}

void WallClock::SetCurrent(std::shared_ptr<const WallClock> clock) {
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.clock = clock ? std::move(clock) : std::make_shared<SystemWallClock>();
}

std::chrono::seconds SystemWallClock::UtcOffset(TimePoint at) const {
    std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    // When the local time can't be determined, the zone counts as UTC.
    if (localtime_r(&seconds, &local) == nullptr) {
        return std::chrono::seconds(0);
    }
    return std::chrono::seconds(local.tm_gmtoff);
}

WallClock::TimePoint ManualWallClock::FromLocal(int year, int month, int day, int hour, int minute,
                                                int second, std::chrono::seconds offset) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                        std::chrono::day(static_cast<unsigned>(day))};
    // Local time is UTC plus offset, so the offset is subtracted: 08:00 at +8 h is 00:00 UTC.
    return TimePoint(date) + hours(hour) + minutes(minute) + seconds(second) - offset;
}

LocalDateTime ToLocal(const WallClock& clock, WallClock::TimePoint at) {
    using namespace std::chrono;
    // 100 ns resolution is what the tick counts need; system_clock is finer on this platform.
    using Ticks = duration<int64_t, std::ratio<1, 10'000'000>>;
    const auto local =
        duration_cast<Ticks>(at.time_since_epoch()) + duration_cast<Ticks>(clock.UtcOffset(at));
    // Rounding down, not toward zero, keeps the time of day non-negative before 1970: one second
    // before the epoch is day -1 at 23:59:59.
    const auto days = floor<std::chrono::days>(local);
    const year_month_day date{sys_days(days)};
    const auto inDay = local - days;
    const auto secs = floor<seconds>(inDay);

    LocalDateTime out;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.day = static_cast<int>(static_cast<unsigned>(date.day()));
    out.hour = static_cast<int>(duration_cast<hours>(secs).count());
    out.minute = static_cast<int>(duration_cast<minutes>(secs).count() % 60);
    out.second = static_cast<int>(secs.count() % 60);
    out.subSecondTicks = (inDay - secs).count();
    return out;
}

}  // namespace TvFramework
