/*
 * Accepts loopback connections and gives each a session that alternates one read with one full
 * write. All handlers run on the single thread inside io.run().
 */
#include "bench/net/EchoServer.h"

#include <array>
#include <asio.hpp>
#include <thread>

namespace netbench {

using asio::ip::tcp;

namespace {

// Kept alive only by the self captured in its pending handler, so an error, which queues nothing
// further, frees it and closes the socket.
struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket s) : socket(std::move(s)) {}

    void Read() {
        socket.async_read_some(asio::buffer(buffer),
                               [self = shared_from_this()](const asio::error_code& error, size_t n) {
                                   if (error) {
                                       return;
                                   }
                                   // The next read waits for this whole write, because both use
                                   // the same buffer.
                                   asio::async_write(self->socket, asio::buffer(self->buffer.data(), n),
                                                     [self](const asio::error_code& writeError, size_t) {
                                                         if (!writeError) {
                                                             self->Read();
                                                         }
                                                     });
                               });
    }

    tcp::socket socket;
    std::array<uint8_t, 65536> buffer{};
};

}  // namespace

struct EchoServer::Impl {
    asio::io_context io;
    // Port 0 lets the system pick; Port() reads back the choice.
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
    std::thread thread;

    void Accept() {
        acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
            if (error) {
                return;
            }
            socket.set_option(tcp::no_delay(true));
            std::make_shared<Session>(std::move(socket))->Read();
            Accept();
        });
    }
};

EchoServer::EchoServer() : impl_(std::make_unique<Impl>()) {
    // Queued before the thread starts, since run() returns at once without work.
    impl_->Accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

EchoServer::~EchoServer() {
    // The pending accept would otherwise keep run() going and join() waiting.
    impl_->io.stop();
    impl_->thread.join();
}

int EchoServer::Port() const {
    return impl_->acceptor.local_endpoint().port();
}

}  // namespace netbench
