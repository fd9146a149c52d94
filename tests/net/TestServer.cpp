/*
 * Runs a small asio TCP server for tests on one background thread. The handlers form two loops
 * that re-arm themselves: one accepts clients, the other reads a client's bytes, stores them and
 * may echo them. The test thread reaches the server in two ways: it takes the mutex to read or
 * wait for recorded state, or it hands socket work to the server thread and blocks until that is
 * done. Handlers change the state under the mutex, then signal the condition variable.
 */
#include "tests/net/TestServer.h"

#include "net/NetIo.h"
#include "tests/net/NetTestUtil.h"

#include <asio.hpp>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace nettest {

// Blocks until the network code's own context, not a test server's, has run a posted marker. That
// context must be running on another thread, or the wait never ends.
void DrainIo() {
    // Twice: a completion that was running may have queued one more.
    for (int i = 0; i < 2; ++i) {
        std::promise<void> done;
        asio::post(DaxFramework::detail::NetIoContext(), [&] { done.set_value(); });
        done.get_future().wait();
    }
}

using asio::ip::tcp;

struct TestServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::shared_ptr<tcp::socket> client;
    std::thread thread;
    Family family;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<uint8_t> received;
    bool echo = false;
    int accepted = 0;
    std::array<uint8_t, 16384> readBuffer{};

    void Accept() {
        auto socket = std::make_shared<tcp::socket>(io);
        acceptor.async_accept(*socket, [this, socket](const asio::error_code& error) {
            // Closing the acceptor completes the pending accept with an error, and returning
            // without a new accept ends the loop.
            if (error) {
                return;
            }
            {
                std::lock_guard lock(mutex);
                client = socket;
                ++accepted;
            }
            changed.notify_all();
            Read(socket);
            Accept();
        });
    }

    // The handler holds the shared pointer, so a socket lives as long as its read is pending, even
    // after a newer client has replaced it in the client field.
    void Read(const std::shared_ptr<tcp::socket>& socket) {
        socket->async_read_some(asio::buffer(readBuffer),
                                [this, socket](const asio::error_code& error, size_t n) {
                                    if (error) {
                                        return;
                                    }
                                    bool reply = false;
                                    {
                                        std::lock_guard lock(mutex);
                                        received.insert(received.end(), readBuffer.begin(),
                                                        readBuffer.begin() + static_cast<long>(n));
                                        // Copied under the lock so that the blocking write below
                                        // runs without it.
                                        reply = echo;
                                    }
                                    changed.notify_all();
                                    if (reply) {
                                        asio::error_code ignored;
                                        asio::write(*socket, asio::buffer(readBuffer.data(), n), ignored);
                                    }
                                    // Comes after the echo, because the echo sends straight from
                                    // the buffer that the next read overwrites.
                                    Read(socket);
                                });
    }

    // Work may capture locals by reference, since the caller waits for it to finish. Calling this
    // from a handler would deadlock: the thread would wait for itself.
    template <typename Work>
    void RunOnIo(Work work) {
        std::promise<void> done;
        asio::post(io, [&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }
};

TestServer::TestServer(Family family) : impl_(std::make_unique<Impl>()) {
    impl_->family = family;
    const auto address = family == Family::V4 ? asio::ip::address(asio::ip::address_v4::loopback())
                                              : asio::ip::address(asio::ip::address_v6::loopback());
    // Port 0 lets the system pick a free port, which Port() reads back.
    tcp::endpoint endpoint(address, 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Queued before the thread starts, because run() returns at once when it has no work.
    impl_->Accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

TestServer::~TestServer() {
    impl_->RunOnIo([this] {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        if (impl_->client) {
            impl_->client->close(ignored);
        }
    });
    // Reads of earlier clients may still be pending and would keep run() going, so closing the
    // latest client is not enough.
    impl_->io.stop();
    impl_->thread.join();
}

int TestServer::Port() const {
    return impl_->acceptor.local_endpoint().port();
}

const char* TestServer::Host() const {
    return impl_->family == Family::V4 ? "127.0.0.1" : "::1";
}

void TestServer::SetEcho(bool echo) {
    std::lock_guard lock(impl_->mutex);
    impl_->echo = echo;
}

int TestServer::Accepted() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

bool TestServer::WaitForClient(std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    // The client pointer is not reset on close, so this stays true once one client has been
    // accepted.
    return impl_->changed.wait_for(lock, timeout, [this] { return impl_->client != nullptr; });
}

void TestServer::Send(const std::vector<uint8_t>& bytes) {
    impl_->RunOnIo([&] {
        if (impl_->client) {
            asio::error_code ignored;
            asio::write(*impl_->client, asio::buffer(bytes), ignored);
        }
    });
}

void TestServer::CloseClient() {
    impl_->RunOnIo([this] {
        if (impl_->client) {
            asio::error_code ignored;
            impl_->client->shutdown(tcp::socket::shutdown_both, ignored);
            impl_->client->close(ignored);
        }
    });
}

std::vector<uint8_t> TestServer::Received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

bool TestServer::WaitForReceived(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    // Counts bytes from the start of the server, over all clients: after 3 bytes and then 2 more,
    // a wait for 5 succeeds.
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->received.size() >= count; });
}

int TestServer::ClosedPort() {
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const int port = acceptor.local_endpoint().port();
    acceptor.close();
    return port;
}

}  // namespace nettest
