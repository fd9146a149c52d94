#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace nettest {

using namespace std::chrono_literals;

// A loopback TCP server for the tests, on its own thread: it accepts clients on 127.0.0.1
// or ::1 at a free port, records what the latest client sends, optionally echoes it back,
// and sends or closes on request. It stops in its destructor.
class TestServer {
  public:
    enum class Family { V4, V6 };

    explicit TestServer(Family family = Family::V4);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const;
    const char* Host() const;
    void SetEcho(bool echo);
    int Accepted() const;
    bool WaitForClient(std::chrono::milliseconds timeout = 5s);
    // Writes the bytes to the latest client and waits until they are written.
    void Send(const std::vector<uint8_t>& bytes);
    // Shuts the latest client's connection down and closes it.
    void CloseClient();
    std::vector<uint8_t> Received() const;
    bool WaitForReceived(size_t count, std::chrono::milliseconds timeout = 5s) const;

    // A loopback port with nothing listening on it (for refused connections).
    static int ClosedPort();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace nettest
