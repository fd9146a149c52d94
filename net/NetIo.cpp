#include "net/NetIo.h"

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/SocketError.h"

namespace DaxFramework {

namespace detail {
namespace {

struct IoService {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    std::thread thread;

    // Runs handlers; after a burst of work it keeps polling for a short while before it
    // blocks, because the next completion of a busy connection usually follows within
    // microseconds and a blocked thread takes far longer to wake.
    void Run() {
        using clock = std::chrono::steady_clock;
        while (!context.stopped()) {
            if (context.poll() > 0) {
                continue;
            }
            const auto until = clock::now() + std::chrono::microseconds(200);
            bool busy = false;
            while (clock::now() < until && !context.stopped()) {
                if (context.poll() > 0) {
                    busy = true;
                    break;
                }
            }
            if (!busy) {
                context.run_one();
            }
        }
    }

    IoService() {
        thread = std::thread([this] { Run(); });
    }
};

// Stops and joins the I/O thread during static destruction. The io_context itself is never
// destroyed, so sockets that outlive this (inside other static objects) still close safely.
struct IoStopper {
    IoService* service;
    ~IoStopper() {
        service->guard.reset();
        service->context.stop();
        if (service->thread.joinable()) {
            service->thread.join();
        }
    }
};

IoService& Service() {
    static IoService* service = [] {
        // The log and the dispatcher must outlive the I/O thread: touch both first so their
        // statics are destroyed after the stopper below.
        engine::Log::RemoveSink(nullptr);
        EventDispatcher::PendingCount();
        return new IoService();
    }();
    static IoStopper stopper{service};
    return *service;
}

}  // namespace

asio::io_context& NetIoContext() {
    return Service().context;
}

int32_t MapSocketError(const asio::error_code& error) {
    if (!error) {
        return 0;
    }
    if (error == asio::error::eof) {
        return static_cast<int32_t>(SocketError::Shutdown);
    }
    if (error.category() == asio::error::get_netdb_category()) {
        switch (error.value()) {
            case asio::error::host_not_found:
                return static_cast<int32_t>(SocketError::HostNotFound);
            case asio::error::host_not_found_try_again:
                return static_cast<int32_t>(SocketError::TryAgain);
            case asio::error::no_recovery:
                return static_cast<int32_t>(SocketError::NoRecovery);
            case asio::error::no_data:
                return static_cast<int32_t>(SocketError::NoData);
            default:
                return static_cast<int32_t>(SocketError::SocketError);
        }
    }
    if (error.category() == asio::error::get_addrinfo_category()) {
        return error.value() == asio::error::service_not_found
                   ? static_cast<int32_t>(SocketError::TypeNotFound)
                   : static_cast<int32_t>(SocketError::SocketNotSupported);
    }
    if (error.category() == asio::system_category()) {
        return SocketErrorFromErrno(error.value());
    }
    return static_cast<int32_t>(SocketError::SocketError);
}

}  // namespace detail

}  // namespace DaxFramework
