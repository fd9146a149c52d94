#pragma once

#include "engine/assets/AssetPump.h"
#include "engine/math/Color.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace assets_test {

// A fresh directory under the system temp dir, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& relative) const { return (path_ / relative).string(); }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;
    void Write(const std::string& relative, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);

// A PNG of the given size whose pixel (x, y) (y up) is Pattern(x, y).
engine::Color32 Pattern(int x, int y);
std::vector<std::uint8_t> MakePng(int width, int height);

// Runs asset pumps (each stands for one frame) until `done` holds, at most for `seconds` of wall
// time; returns whether it held.
bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0);

// A minimal HTTP/1.1 server on 127.0.0.1 for fetch tests: one route table, one response per
// connection, stopped by the destructor.
class TestHttpServer {
  public:
    struct Route {
        int status = 200;
        std::string reason = "OK";
        std::string body;
        int delayMs = 0;  // before answering
    };

    TestHttpServer();
    ~TestHttpServer();
    void Set(const std::string& path, Route route);
    std::string Url(const std::string& path) const;
    int port() const { return port_; }
    int requestCount() const { return requests_; }

  private:
    void Serve();
    void Answer(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::thread thread_;
};

// A port on 127.0.0.1 with nothing listening (bound, then closed).
int UnusedPort();

}  // namespace assets_test
