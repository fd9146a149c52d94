#pragma once

#include <chrono>

namespace engine {

// Real time in seconds. The frame loop reads it for unscaled real-time waits and
// frame pacing; tests inject a ManualClock so every frame is exact.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
  public:
    double Now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
  public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double seconds) { now_ = seconds; }

  private:
    double now_ = 0.0;
};

}  // namespace engine
