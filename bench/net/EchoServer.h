#pragma once

#include <memory>

namespace netbench {

// A plain asio echo server on 127.0.0.1 at a free port, on its own thread: whatever a
// client writes comes back unchanged. Both throughput benchmarks talk to it.
class EchoServer {
  public:
    EchoServer();
    ~EchoServer();
    int Port() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace netbench
