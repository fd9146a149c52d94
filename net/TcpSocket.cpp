#include "net/TcpSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "net/EventDispatcher.h"
#include "net/NetIo.h"
#include "net/NetLog.h"
#include "net/SocketError.h"
#include "net/SysEvent.h"

namespace DaxFramework {

namespace {

using asio::ip::tcp;

std::atomic<int32_t> mSendByteCount[2];
std::atomic<int32_t> mRecvByteCount[2];

std::mutex& ResolverMutex() {
    static std::mutex mutex;
    return mutex;
}

TcpSocket::NameResolver& CustomResolver() {
    static TcpSocket::NameResolver resolver;
    return resolver;
}

// One connection attempt's socket and buffers. Completions capture the link they belong
// to; once the link is dead (shut down, or replaced by a newer connection) they do nothing.
struct Link {
    explicit Link(asio::io_context& io) : socket(io) {}

    alignas(64) std::mutex mutex;  // serialises every call on the asio socket object
    tcp::socket socket;
    alignas(64) std::atomic<bool> alive{false};
    std::vector<tcp::endpoint> endpoints;
    size_t nextEndpoint = 0;
    SendWindow send;
    RecvWindow recv;
    // A failure one of the chains met (the peer's end of stream included), published after
    // every byte received before it. The owner reports it once it has cut each complete frame
    // in front of it, so frames a peer sends just before closing are not lost.
    std::atomic<int32_t> ended{0};
};

void Count(std::atomic<int32_t>* counters, int32_t slot, size_t bytes) {
    if (slot == 0 || slot == 1) {
        counters[slot].fetch_add(static_cast<int32_t>(bytes), std::memory_order_relaxed);
    }
}

}  // namespace

struct TcpSocket::Impl : std::enable_shared_from_this<TcpSocket::Impl> {
    std::mutex stateMutex;  // guards state transitions and swaps of `link`
    std::atomic<SocketState> state{SocketState::Init};
    std::atomic<int32_t> errorCode{0};
    std::atomic<int32_t> networkTypeId{-1};
    std::atomic<uint64_t> sendsStarted{0};
    uint64_t pumped = 0;  // owner only
    // Written on the owner's thread under stateMutex; the owner reads it without the lock.
    std::shared_ptr<Link> link = std::make_shared<Link>(detail::NetIoContext());
    // Counts the completions that give the owner something to do (bytes arrived, staged bytes
    // sent, the connection made or ended), for an owner waiting in WaitForTraffic. The lock
    // and the notification are paid only while the owner waits.
    alignas(64) std::atomic<uint64_t> traffic{0};
    std::atomic<bool> ownerWaiting{false};
    std::mutex waitMutex;
    std::condition_variable trafficArrived;

    void Signal() {
        traffic.fetch_add(1);
        if (ownerWaiting.load()) {
            std::lock_guard lock(waitMutex);
            trafficArrived.notify_one();
        }
    }

    // A failure on `from` (nullptr: not tied to a link). Completions of a dead link are late
    // reports of a connection that is already gone and are dropped.
    void SetErrorState(const Link* from, int32_t code) {
        {
            std::lock_guard lock(stateMutex);
            if (from != nullptr && !from->alive.load()) {
                return;
            }
            if (state.load() == SocketState::SocketError) {
                return;
            }
            errorCode.store(code);
            state.store(SocketState::SocketError);
        }
        NetLog::Warn("On Error State : " + SocketErrorName(code));
        EventDispatcher::DispatchEvent(SysEvent::SYS_TCP_EXCEPTION);
        Shutdown();
    }

    // I/O thread: ends the chain on `target`; the owner's pumps report the failure.
    void End(const std::shared_ptr<Link>& target, int32_t code) {
        int32_t none = 0;
        target->ended.compare_exchange_strong(none, code, std::memory_order_release);
        Signal();
    }

    // Owner: reports the chains' failure once nothing received before it is left to cut —
    // no complete frame, and no bad length field, which the cutter reports in its own words (a
    // peer that sends a broken frame and closes at once is logged for the frame). True when it did.
    bool ReportEndWhenDrained(Link* target) {
        const int32_t code = target->ended.load(std::memory_order_acquire);
        // Loaded before the stage is looked at: no byte arrives after the end.
        if (code == 0 || target->recv.ArrivedBytes() > 0 || target->recv.HasCutToMake()) {
            return false;
        }
        SetErrorState(target, code);
        return true;
    }

    void Shutdown() {
        std::shared_ptr<Link> current;
        {
            std::lock_guard lock(stateMutex);
            state.store(SocketState::ShutDown);
            current = link;
        }
        if (!current->alive.exchange(false)) {
            return;
        }
        std::lock_guard lock(current->mutex);
        asio::error_code ignored;
        if (errorCode.load() == static_cast<int32_t>(SocketError::NotConnected)) {
            // Not connected: nothing to shut down. Closing quietly still ends the pending
            // operations, so the link and its descriptor are released.
            current->socket.close(ignored);
            return;
        }
        asio::error_code error;
        current->socket.shutdown(tcp::socket::shutdown_both, error);
        if (error) {
            NetLog::Warn(error.message());
            current->socket.close(ignored);
            return;
        }
        current->socket.close(error);
        if (error) {
            NetLog::Warn(error.message());
            return;
        }
        NetLog::Info("Socket Shutdown!");
    }

    // The receive chain, on the I/O thread while it holds the right to receive: one receive
    // after another into the arrival stage while it has room. The owner's receive pump moves
    // the bytes into its window; once the stage stays full the chain hands the right back and
    // the pump restarts it when it has made room.
    void Receive(const std::shared_ptr<Link>& target) {
        std::lock_guard lock(target->mutex);
        if (!target->alive.load()) {
            return;
        }
        std::span<uint8_t> space = target->recv.ArrivalSpace();
        if (space.empty() && !target->recv.EndRecv()) {
            return;  // the owner's receive pump restarts the chain once it has made room
        }
        space = target->recv.ArrivalSpace();
        target->socket.async_read_some(
            asio::buffer(space.data(), space.size()),
            [self = shared_from_this(), target](const asio::error_code& error, size_t received) {
                if (!target->alive.load()) {
                    return;
                }
                if (error == asio::error::eof || (!error && received == 0)) {
                    self->End(target, static_cast<int32_t>(SocketError::Shutdown));
                    return;
                }
                if (error) {
                    NetLog::Warn(error.message());
                    self->End(target, detail::MapSocketError(error));
                    return;
                }
                Count(mRecvByteCount, self->networkTypeId.load(), received);
                target->recv.Arrived(static_cast<int32_t>(received));
                self->Signal();
                self->Receive(target);
            });
    }

    // The send chain, on the I/O thread while it holds the right to send: writes the staged
    // bytes, continuing from each completion (the rest of a partial write, then whatever the
    // owner staged meanwhile) until the stage stays empty, so a busy connection keeps
    // sending without waiting for the owner's next frame.
    void SendNext(const std::shared_ptr<Link>& target) {
        std::span<const uint8_t> bytes = target->send.NextToSend();
        if (bytes.empty()) {
            if (!target->send.EndSend()) {
                return;  // the owner's send pump starts the next chain
            }
            bytes = target->send.NextToSend();
        }
        sendsStarted.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(target->mutex);
        if (!target->alive.load()) {
            return;
        }
        target->socket.async_write_some(
            asio::buffer(bytes.data(), bytes.size()),
            [self = shared_from_this(), target](const asio::error_code& error, size_t sent) {
                if (!target->alive.load()) {
                    return;
                }
                if (error) {
                    // A reset seen here may come with frames still waiting to be cut.
                    NetLog::Warn(error.message());
                    self->End(target, detail::MapSocketError(error));
                    return;
                }
                Count(mSendByteCount, self->networkTypeId.load(), sent);
                target->send.Sent(static_cast<int32_t>(sent));
                self->Signal();
                self->SendNext(target);
            });
    }

    // Starts a chain on the I/O thread. The owner's thread only posts: a write started here
    // would run the whole loopback or network send path on the owner's thread, and a
    // completion must wait for the I/O thread in any case.
    void Kick(const std::shared_ptr<Link>& target, void (Impl::*step)(const std::shared_ptr<Link>&)) {
        asio::post(detail::NetIoContext(),
                   [self = shared_from_this(), target, step] { (self.get()->*step)(target); });
    }

    void ConnectNext(const std::shared_ptr<Link>& target) {
        // Called with target->mutex held.
        const tcp::endpoint endpoint = target->endpoints[target->nextEndpoint++];
        asio::error_code ignored;
        target->socket.close(ignored);
        target->socket.open(endpoint.protocol(), ignored);
        target->socket.async_connect(endpoint,
                                     [self = shared_from_this(), target](const asio::error_code& error) {
                                         self->ConnectCallback(target, error);
                                     });
    }

    void ConnectCallback(const std::shared_ptr<Link>& target, const asio::error_code& error) {
        if (!target->alive.load()) {
            return;
        }
        if (error && target->nextEndpoint < target->endpoints.size()) {
            std::lock_guard lock(target->mutex);
            if (target->alive.load()) {
                ConnectNext(target);
            }
            return;
        }
        if (error) {
            // Written before the state changes, so whoever sees the error state finds the
            // line already in the log.
            NetLog::Warn(error.message());
        }
        {
            std::lock_guard lock(stateMutex);
            if (!target->alive.load()) {
                return;
            }
            if (!error) {
                state.store(SocketState::Connected);
            } else {
                errorCode.store(detail::MapSocketError(error));
                state.store(SocketState::SocketError);
            }
        }
        Signal();
        if (error) {
            return;
        }
        {
            std::lock_guard lock(target->mutex);
            asio::error_code ignored;
            // Messages are small and latency matters more than packing.
            target->socket.set_option(tcp::no_delay(true), ignored);
        }
        EventDispatcher::DispatchEvent(SysEvent::SYS_TCP_CONNECT);
        NetLog::Debug("Connected!");
    }
};

TcpSocket::TcpSocket() : impl_(std::make_shared<Impl>()) {}

TcpSocket::~TcpSocket() {
    // Close without the shutdown log lines; pending completions find a dead link.
    std::shared_ptr<Link> current = impl_->link;
    if (current->alive.exchange(false)) {
        std::lock_guard lock(current->mutex);
        asio::error_code ignored;
        current->socket.close(ignored);
    }
}

void TcpSocket::SetNameResolver(NameResolver resolver) {
    std::lock_guard lock(ResolverMutex());
    CustomResolver() = std::move(resolver);
}

TcpSocket::ResolveResult TcpSocket::SystemResolve(const std::string& host) {
    ResolveResult result;
    asio::io_context local;
    tcp::resolver resolver(local);
    asio::error_code error;
    auto entries = resolver.resolve(host, "", error);
    if (error) {
        result.errorCode = detail::MapSocketError(error);
        result.errorText = error.message();
        return result;
    }
    for (const auto& entry : entries) {
        result.addresses.push_back(entry.endpoint().address().to_string());
    }
    if (result.addresses.empty()) {
        result.errorCode = static_cast<int32_t>(SocketError::HostNotFound);
        result.errorText = "Host not found";
    }
    return result;
}

void TcpSocket::SendConnect(const std::string& server, int32_t port, int32_t /*timeout*/) {
    ResolveResult resolved;
    {
        std::lock_guard lock(ResolverMutex());
        resolved = CustomResolver() ? CustomResolver()(server) : SystemResolve(server);
    }
    if (resolved.errorCode == 0 && resolved.addresses.empty()) {
        resolved.errorCode = static_cast<int32_t>(SocketError::HostNotFound);
        resolved.errorText = "Host not found";
    }
    if (resolved.errorCode != 0) {
        engine::Log::Error(engine::Concat("Resolving ", server, " failed: ", resolved.errorText));
        SetErrorState(resolved.errorCode);
        return;
    }
    if (port < 0 || port > 65535) {
        engine::Log::Error(engine::Concat("Connecting to ", server, " failed: invalid port ", port));
        SetErrorState(static_cast<int32_t>(SocketError::AddressNotAvailable));
        return;
    }

    auto fresh = std::make_shared<Link>(detail::NetIoContext());
    for (const std::string& address : resolved.addresses) {
        asio::error_code error;
        auto parsed = asio::ip::make_address(address, error);
        if (!error) {
            fresh->endpoints.emplace_back(parsed, static_cast<uint16_t>(port));
        }
    }
    if (fresh->endpoints.empty()) {
        engine::Log::Error(engine::Concat("Resolving ", server, " failed: no usable address"));
        SetErrorState(static_cast<int32_t>(SocketError::HostNotFound));
        return;
    }

    std::shared_ptr<Link> previous;
    {
        std::lock_guard lock(impl_->stateMutex);
        previous = impl_->link;
        impl_->errorCode.store(0);
        fresh->alive.store(true);
        impl_->link = fresh;
        impl_->state.store(SocketState::Connecting);
    }
    // A socket left from an earlier connection would keep completing into buffers nobody
    // reads any more; close it.
    if (previous->alive.exchange(false)) {
        std::lock_guard lock(previous->mutex);
        asio::error_code ignored;
        previous->socket.close(ignored);
    }
    std::lock_guard lock(fresh->mutex);
    impl_->ConnectNext(fresh);
}

void TcpSocket::Update() {
    if (GetState() != SocketState::Connected) {
        return;
    }
    const uint64_t pumped = impl_->pumped;
    ProcessSend();
    ProcessRecv();
    // On a single core the I/O thread's wake-ups do not preempt the owner (NetIo.cpp). An Update
    // that moved nothing while bytes staged earlier still wait means that thread has not had the
    // core since; an owner that calls Update again at once would keep it off until its own time
    // slice ends, at a tenth of the throughput. An owner that blocks between Updates, as a
    // game's frame loop does, leaves the stage empty by the next one and never gets here.
    if (impl_->pumped == pumped && detail::UsableCpus() == 1 && GetState() == SocketState::Connected &&
        impl_->link->send.StagedBytes() > 0) {
        std::this_thread::yield();
    }
}

void TcpSocket::Shutdown() {
    impl_->Shutdown();
}

void TcpSocket::SetErrorState(int32_t errcode) {
    impl_->SetErrorState(nullptr, errcode);
}

SocketState TcpSocket::GetState() const {
    return impl_->state.load();
}

int32_t TcpSocket::SocketErrorCode() const {
    return impl_->errorCode.load();
}

void TcpSocket::ClearSocketErrorCode() {
    impl_->errorCode.store(0);
}

void TcpSocket::SendMessage(ByteBuffer::Ptr buffer) {
    if (buffer) {
        // On BufferFullExcpetion the buffer is released as the exception leaves.
        SendMessage(*buffer);
    }
}

void TcpSocket::SendMessage(ByteBuffer& buffer) {
    const int32_t readable = buffer.ReadableBytes();
    std::span<const uint8_t> payload;
    if (readable > 0) {
        payload = buffer.GetBuffer().subspan(static_cast<size_t>(buffer.GetReadIndex()),
                                             static_cast<size_t>(readable));
    }
    impl_->link->send.Append(payload);
    if (readable > 0) {
        buffer.Skip(readable);
    }
}

// The pumps run on the owner's thread and touch only the windows and the stages; the socket
// is written and read by the chains on the I/O thread. The copies between a window and its
// stage stay on the owner's thread, which wrote or will read those bytes.
void TcpSocket::ProcessSend() {
    // Checked through the raw pointer: copying the shared pointer on every frame would bounce
    // its count between this thread and the I/O thread.
    Link* link = impl_->link.get();
    if (!link->alive.load(std::memory_order_relaxed)) {
        return;
    }
    if (link->send.HasPending()) {
        impl_->pumped += static_cast<uint64_t>(link->send.Stage());
    }
    if (link->send.TryBeginSend()) {
        impl_->Kick(impl_->link, &Impl::SendNext);
    }
}

void TcpSocket::ProcessRecv() {
    Link* link = impl_->link.get();
    if (!link->alive.load(std::memory_order_relaxed)) {
        return;
    }
    // Read before the arrived bytes are taken, so that when it is set they all are there.
    const bool ended = link->ended.load(std::memory_order_acquire) != 0;
    if (link->recv.PrepareReceive().empty()) {
        if (link->recv.HasCompleteFrame()) {
            return;  // the cutter frees room this frame
        }
        NetLog::Warn("TCP receive buffer is full and holds no complete frame");
        impl_->SetErrorState(link, static_cast<int32_t>(SocketError::Shutdown));
        return;
    }
    if (link->recv.ArrivedBytes() > 0) {
        impl_->pumped += static_cast<uint64_t>(link->recv.TakeArrived());
    }
    if (ended) {
        impl_->ReportEndWhenDrained(link);
        return;
    }
    if (link->recv.TryBeginRecv()) {
        impl_->Kick(impl_->link, &Impl::Receive);
    }
}

bool TcpSocket::WaitForTraffic(std::chrono::milliseconds timeout) {
    const uint64_t seen = impl_->traffic.load();
    const Link* link = impl_->link.get();
    if (link->recv.ArrivedBytes() > 0 || link->ended.load() != 0 ||
        (link->send.HasPending() && link->send.StageHasRoom())) {
        return true;  // the next Update has work already
    }
    // With a core to spare for the I/O thread, the next completion of a busy connection is
    // usually microseconds away: watch for it a little before sleeping, since a sleeping
    // thread takes far longer to wake — as long as the I/O thread itself polls where cores
    // are plenty. On one core watching would only keep the I/O thread off it.
    const unsigned cpus = detail::UsableCpus();
    if (cpus >= 2) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(cpus >= 4 ? 200 : 50);
        while (std::chrono::steady_clock::now() < until) {
            if (impl_->traffic.load() != seen) {
                return true;
            }
        }
    }
    // Raised before the count is looked at again under the lock: a completion either sees the
    // flag and notifies under the lock, or counted before and the predicate sees it.
    impl_->ownerWaiting.store(true);
    bool woken = false;
    {
        std::unique_lock lock(impl_->waitMutex);
        woken = impl_->trafficArrived.wait_for(lock, timeout, [&] { return impl_->traffic.load() != seen; });
    }
    impl_->ownerWaiting.store(false);
    return woken;
}

bool TcpSocket::HasSendRoom(int32_t payloadBytes) const {
    return impl_->link->send.HasRoom(payloadBytes);
}

int32_t TcpSocket::GetMessageLen() const {
    return impl_->link->recv.GetMessageLen();
}

RecvDataResult TcpSocket::TryGetData(ByteBuffer::Ptr& buffer) {
    buffer.reset();
    if (GetState() != SocketState::Connected) {
        return RecvDataResult::Empty;
    }
    int32_t length = 0;
    const RecvWindow::Cut cut = impl_->link->recv.TryCut(buffer, length);
    return CutResult(cut, length);
}

RecvDataResult TcpSocket::TryGetData(ByteBuffer& into) {
    if (GetState() != SocketState::Connected) {
        into.Clear();
        return RecvDataResult::Empty;
    }
    int32_t length = 0;
    const RecvWindow::Cut cut = impl_->link->recv.TryCut(into, length);
    return CutResult(cut, length);
}

int32_t TcpSocket::CutFrames(ByteBuffer& into, FrameSink sink, void* context) {
    int32_t frames = 0;
    while (GetState() == SocketState::Connected) {
        // Looked up again after every payload: a sink may have started a new connection.
        int32_t length = 0;
        const RecvWindow::Cut cut = impl_->link->recv.TryCut(into, length);
        if (cut != RecvWindow::Cut::Frame) {
            CutResult(cut, length);
            return frames;
        }
        ++frames;
        sink(context, into);
    }
    into.Clear();
    return frames;
}

RecvDataResult TcpSocket::CutResult(RecvWindow::Cut cut, int32_t length) {
    switch (cut) {
        case RecvWindow::Cut::Frame:
            return RecvDataResult::OK;
        case RecvWindow::Cut::Empty:
            impl_->ReportEndWhenDrained(impl_->link.get());
            return RecvDataResult::Empty;
        case RecvWindow::Cut::BadLength:
            engine::Log::Error(
                engine::Concat("TCP frame with invalid length field ", length, "; dropping the connection"));
            impl_->SetErrorState(impl_->link.get(), static_cast<int32_t>(SocketError::MessageSize));
            return RecvDataResult::Empty;
        case RecvWindow::Cut::NeverFits:
            NetLog::Warn(engine::Concat("TCP frame of ", length,
                                        " bytes can never fit the receive buffer of ", BUFFER_LEN, " bytes"));
            impl_->SetErrorState(impl_->link.get(), static_cast<int32_t>(SocketError::Shutdown));
            return RecvDataResult::Empty;
    }
    return RecvDataResult::Empty;
}

void TcpSocket::SetNetworkTypeID(int32_t id) {
    impl_->networkTypeId.store(id);
}
int32_t TcpSocket::GetNetworkTypeID() const {
    return impl_->networkTypeId.load();
}

void TcpSocket::ResetStatistics() {
    for (int i = 0; i < 2; ++i) {
        mSendByteCount[i].store(0);
        mRecvByteCount[i].store(0);
    }
}

int32_t TcpSocket::GetSendByteCount(int32_t slot) {
    return slot == 0 || slot == 1 ? mSendByteCount[slot].load() : 0;
}
int32_t TcpSocket::GetRecvByteCount(int32_t slot) {
    return slot == 0 || slot == 1 ? mRecvByteCount[slot].load() : 0;
}

int32_t TcpSocket::SendHead() const {
    return impl_->link->send.head();
}
int32_t TcpSocket::SendTail() const {
    return impl_->link->send.tail();
}
int32_t TcpSocket::RecvHead() const {
    return impl_->link->recv.head();
}
int32_t TcpSocket::RecvTail() const {
    return impl_->link->recv.tail();
}
bool TcpSocket::IsSending() const {
    return impl_->link->send.IsSending();
}
bool TcpSocket::IsRecving() const {
    return impl_->link->recv.IsRecving();
}
uint64_t TcpSocket::SendsStarted() const {
    return impl_->sendsStarted.load();
}

}  // namespace DaxFramework
