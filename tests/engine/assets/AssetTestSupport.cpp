/*
 * Supplies the shared scaffolding for the asset tests: a scratch directory, PNGs with predictable
 * pixels, a pump loop with a time limit, and a loopback HTTP server. The server runs Serve on its
 * own thread, which accepts a connection, hands it to Answer and closes it before taking the next.
 * Tests change the route table through Set while that thread reads it, so both sides take the
 * mutex; the stop flag and request counter are atomics instead.
 */
#include "AssetTestSupport.h"

#include "engine/assets/ImageCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace assets_test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device device;
    // Process id plus a random number keeps test processes running in parallel out of each other's
    // directories.
    path_ = fs::temp_directory_path() /
            ("tv-assets-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code code;
    // The error_code overload reports failure through `code`; the throwing overload could end the
    // process from inside a destructor.
    fs::remove_all(path_, code);
}

void TempDir::Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    const fs::path file = path_ / relative;
    // Lets `relative` name nested folders that do not exist yet.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
    Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

engine::Color32 Pattern(int x, int y) {
    // The casts wrap modulo 256, so red repeats only from x = 7 on (280 becomes 24). Pixel (3, 1)
    // is (120, 60, 4, 252).
    return engine::Color32(static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
                           static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(255 - x));
}

std::vector<std::uint8_t> MakePng(int width, int height) {
    std::vector<engine::Color32> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row y = 0 goes in first, so pixel (x, y) sits at index y * width + x.
            pixels.push_back(Pattern(x, y));
        }
    }
    return engine::ImageCodec::EncodePng(width, height, pixels.data());
}

bool PumpUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock and the pump, so one that already holds returns
    // true without running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        engine::AssetPump::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TestHttpServer::TestHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel choose a free port; getsockname reads the choice back.
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because Serve uses the listener as soon as it runs.
    thread_ = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer() {
    stop_ = true;
    // Serve must have ended before the listener is closed, or it could poll a descriptor that is
    // no longer its own.
    thread_.join();
    ::close(listener_);
}

void TestHttpServer::Set(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::Serve() {
    // Polls with a short timeout so the destructor's stop flag is seen promptly.
    while (!stop_) {
        pollfd watch{listener_, POLLIN, 0};
        if (::poll(&watch, 1, 20) <= 0) {
            continue;
        }
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) {
            // Runs on the accepting thread, so a route with a delay also holds up the connections
            // queued behind it.
            Answer(client);
            ::close(client);
        }
    }
}

void TestHttpServer::Answer(int client) {
    std::string request;
    char buffer[2048];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Stops at the blank line that ends the headers; a request body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           !stop_) {
        pollfd watch{client, POLLIN, 0};
        if (::poll(&watch, 1, 20) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // Counted before the delay, so a test can see that a slow request has arrived while its answer
    // is still pending.
    ++requests_;
    const std::size_t start = request.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the two characters "/a". Without two
    // spaces the path is empty.
    const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    const std::string path =
        end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
    Route route{404, "Not Found", "no such page", 0};
    {
        // The route is copied out under the lock, so Set is not blocked during the delay and the
        // send.
        std::lock_guard lock(mutex_);
        if (auto found = routes_.find(path); found != routes_.end()) {
            route = found->second;
        }
    }
    // Sleeps in 10 ms slices so the destructor can cut a long delay short; 25 ms rounds up to
    // three slices.
    for (int waited = 0; waited < route.delayMs && !stop_; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + route.reason +
                                 "\r\nContent-Length: " + std::to_string(route.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + route.body;
    std::size_t sent = 0;
    while (sent < response.size()) {
        // MSG_NOSIGNAL turns a client that has hung up into an error return instead of a SIGPIPE
        // that would kill the test process.
        const ssize_t wrote = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(wrote);
    }
}

int UnusedPort() {
    // The socket is bound to a kernel-chosen port but never listens.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

}  // namespace assets_test
