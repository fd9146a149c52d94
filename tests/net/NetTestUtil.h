#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <thread>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/EventDispatcher.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

// A wire frame: the 2-byte big-endian payload length, then the payload.
inline Bytes Frame(const Bytes& payload) {
    Bytes frame(payload.size() + 2);
    frame[0] = static_cast<uint8_t>(payload.size() >> 8);
    frame[1] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + 2);
    return frame;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Recognisable bytes: seed, seed + step, ...
inline Bytes Payload(size_t size, uint8_t seed = 1, uint8_t step = 1) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * step);
    }
    return bytes;
}

// Calls `tick` until `done` holds or the time runs out; true when `done` held.
template <typename Done, typename Tick>
bool PumpUntil(Done done, Tick tick, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        tick();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Waits until the library's I/O thread has run every completion queued so far, so no late
// completion of one test reaches the next.
void DrainIo();

// Starts each test with an empty dispatcher and checks that it handed back every pooled
// buffer it took.
class NetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        DrainIo();
        DaxFramework::EventDispatcher::Reset();
        poolInUse_ = DaxFramework::ByteBuffer::GetPoolStats().inUse;
    }
    void TearDown() override {
        DrainIo();
        DaxFramework::EventDispatcher::Reset();
        EXPECT_EQ(DaxFramework::ByteBuffer::GetPoolStats().inUse, poolInUse_) << "pooled buffers leaked";
    }

  private:
    int64_t poolInUse_ = 0;
};

}  // namespace nettest
