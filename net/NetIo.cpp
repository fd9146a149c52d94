#include "net/NetIo.h"

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/SocketError.h"

namespace DaxFramework {

namespace detail {
namespace {

constexpr unsigned kCpusToPoll = 4;

unsigned CountUsableCpus() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    return std::max(1U, std::thread::hardware_concurrency());
}

struct IoService {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    std::thread thread;

    // Polls after a burst of work only where a core is to spare for it (see Run).
    const std::chrono::microseconds pollFor{detail::UsableCpus() >= kCpusToPoll ? 200 : 0};

    // Runs handlers; after a burst of work it keeps polling for a short while before it
    // blocks, because the next completion of a busy connection usually follows within
    // microseconds and a blocked thread takes far longer to wake. With fewer than four
    // cores the polling takes the core the owner's thread or the peer needs (on two cores
    // it cut an echo connection's throughput to a tenth), so there it blocks at once.
    void Run() {
        using clock = std::chrono::steady_clock;
        while (!context.stopped()) {
            if (context.poll() > 0) {
                continue;
            }
            const auto until = clock::now() + pollFor;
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
        thread = std::thread([this] {
            if (detail::UsableCpus() == 1) {
                YieldOnWakeUp();
            }
            Run();
        });
    }

    // On a single core the I/O thread's wake-ups should not preempt the running thread. Most of
    // them come from the owner's thread (a post from Update) or bring bytes its next Update
    // takes in, so preempting the thread that just handed it work only cuts that thread's turn
    // short: an echo connection on one core switched threads at every window, about 9,000
    // times per million 32-byte messages. As a batch thread it still runs at once when the
    // core is idle, and otherwise when the running thread blocks or its time slice ends. With a
    // second core that wait would cost more than it saves: an owner that never blocks would
    // leave the I/O thread only the ends of its time slices whenever both share a core.
    static void YieldOnWakeUp() {
#ifdef __linux__
        // Where the system refuses, the default policy stays: only speed depends on it.
        const sched_param param{};
        (void)sched_setscheduler(0, SCHED_BATCH, &param);
#endif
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

unsigned UsableCpus() {
    static const unsigned count = CountUsableCpus();
    return count;
}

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
