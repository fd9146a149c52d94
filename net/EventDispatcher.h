#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace DaxFramework {

// Event payloads travel as std::any; handlers any_cast to the type the event id documents
// (UdpStateData for SysEvent::SYS_UDP_RECV_DATA, nothing for the TCP events).
using EventData = std::any;

// Identifies a registrant; has no members of its own.
class IEventListener {
  public:
    virtual ~IEventListener() = default;
};

using IEventHander = std::function<void(const EventData&)>;

// The networking library's event hub. Any thread may queue an event with DispatchEvent;
// the owner calls Update() once per frame on the main thread, which runs the handlers.
// Registration, removal and DispatchEventImm serialise on the listener table; handlers
// run in registration order, and a failing handler ends the handling of that event.
class EventDispatcher {
  public:
    // The owner of registrations made without a listener.
    class CommonLisener final : public IEventListener {
      public:
        static CommonLisener Instance;
    };

    static void RegisterEvent(int eventId, IEventListener* listener, IEventHander handler);
    static void RegisterCommonEvent(int eventId, IEventHander handler);
    // Marks the listener's first live registration of every event id as stopped; stopped
    // registrations are unlinked when their event is next handled.
    static void RemoveEvent(IEventListener* listener);
    static void RemoveCommonEvent();

    // Queues the event for the next Update(); safe from any thread, calls nothing.
    static void DispatchEvent(int eventId, EventData data = {});
    // The same, for data that holds `bytes` bytes of payload: what a byte cap counts.
    static void DispatchEvent(int eventId, EventData data, size_t bytes);

    // Caps how many events of one id may wait for the next Update(), and optionally how many
    // payload bytes they may hold (as given to DispatchEvent; 0: no byte cap); beyond either the
    // oldest of that id are dropped, and the drops are counted in a warning at most once a
    // second. Events still run in the order they were queued. A limit of 0 removes the cap. UDP
    // datagrams (SysEvent::SYS_UDP_RECV_DATA) are capped at kDefaultDatagramLimit datagrams and
    // kDefaultDatagramBytes bytes from the start: a flood while the main loop stalls would
    // otherwise grow the queue without end, and by count alone 4096 datagrams of 64 KB would
    // still hold a quarter of a gigabyte (TCP has its own back-pressure).
    static constexpr int kDefaultDatagramLimit = 4096;
    static constexpr int64_t kDefaultDatagramBytes = int64_t{8} << 20;
    static void SetQueueLimit(int eventId, int limit, int64_t byteLimit = 0);
    static int QueueLimit(int eventId);
    static int64_t QueueByteLimit(int eventId);
    // Events of capped ids dropped since the process started (diagnostics and tests).
    static long long DroppedCount();
    // Handles the event at once on the calling thread, under the listener-table lock.
    static void DispatchEventImm(int eventId, EventData data = {});
    // Swaps the queue under its lock and handles every event queued before the swap.
    static void Update();
    static void HandleEvent(int eventId, const EventData& data);

    // Events queued and not yet drained (diagnostics and tests).
    static int PendingCount();
    // Live (not stopped) registrations for an id (diagnostics and tests).
    static int ListenerCount(int eventId);
    // Forgets every queued event and registration, and restores the default caps (tests).
    static void Reset();
};

}  // namespace DaxFramework
