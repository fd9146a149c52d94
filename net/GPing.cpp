#include "net/GPing.h"

#include <cmath>

#include "engine/core/Time.h"

namespace DaxFramework {

GPing::GPing(const engine::Clock& clock) : clock_(clock) {}

namespace {

// The engine's real-time clock: seconds since start, unaffected by the time scale, and the
// same clock the frame loop and every real-time wait of the game read — the steady clock in a
// windowed player, the frame-advanced clock of a headless run — so a probe's age agrees with
// the game's own sense of time.
class EngineRealtimeClock final : public engine::Clock {
  public:
    double Now() const override { return engine::Time::realtimeSinceStartupAsDouble(); }
};

}  // namespace

const engine::Clock& GPing::DefaultClock() {
    static const EngineRealtimeClock clock;
    return clock;
}

void GPing::Ping() {
    m_LastTime = clock_.Now();
    // Tracked apart from the time so that a probe sent at time 0 still counts.
    outstanding_ = true;
}

void GPing::Pong() {
    m_CachedTime[static_cast<size_t>(m_CurIndex)] = clock_.Now() - m_LastTime;
    m_CurIndex = (m_CurIndex + 1) % static_cast<int32_t>(m_CachedTime.size());
    if (m_Size < static_cast<int32_t>(m_CachedTime.size())) {
        ++m_Size;
    }
    m_LastTime = 0.0;
    outstanding_ = false;
}

bool GPing::IsTimeout() const {
    return outstanding_ && clock_.Now() - m_LastTime > 10.0;
}

int32_t GPing::GetValue() const {
    if (m_Size == 0) {
        return 0;
    }
    double total = 0.0;
    for (int32_t i = 0; i < m_Size; ++i) {
        total += m_CachedTime[static_cast<size_t>(i)];
    }
    // Differences of clock readings carry rounding noise (0.1 s may read 0.0999999...); a
    // nanosecond of slack keeps such a sample from truncating a whole millisecond away.
    return static_cast<int32_t>(std::floor(total * 1000.0 / m_Size + 1e-6));
}

void GPing::Clear() {
    m_Size = 0;
    m_CurIndex = 0;
}

}  // namespace DaxFramework
