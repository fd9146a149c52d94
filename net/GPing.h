#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Clock.h"

namespace DaxFramework {

// Response times of a connection: Ping() when a probe goes out, Pong() when its answer
// arrives. Keeps the last ten samples; GetValue() is their average in milliseconds.
class GPing {
  public:
    // Times come from `clock`; by default the engine's real-time clock
    // (Time::realtimeSinceStartup: seconds since start, unaffected by the time scale). Read on
    // the main thread. The clock must outlive the object.
    explicit GPing(const engine::Clock& clock = DefaultClock());

    void Ping();
    void Pong();
    // True when a probe is outstanding and more than 10 seconds old.
    bool IsTimeout() const;
    // Average of the samples in milliseconds, truncated; 0 when there is none.
    int32_t GetValue() const;
    // Forgets the samples; an outstanding probe stays.
    void Clear();

    int32_t SampleCount() const { return m_Size; }

    static const engine::Clock& DefaultClock();

  private:
    const engine::Clock& clock_;
    std::array<double, 10> m_CachedTime{};
    int32_t m_CurIndex = 0;
    int32_t m_Size = 0;
    double m_LastTime = 0.0;
    bool outstanding_ = false;
};

}  // namespace DaxFramework
