#pragma once

namespace DaxFramework {

// Event ids of the networking library. They are handed out in declaration order from a
// class-wide counter, so users number their own events after them with next_index().
class SysEvent {
  public:
    static const int SYS_UDP_RECV_DATA;
    static const int SYS_TCP_CONNECT;
    static const int SYS_TCP_EXCEPTION;
    static const int SYS_TCP_DISCONNECT;
    static const int SYS_TCP_RECV_DATA;
    static const int SYS_RESOURCE_LOADED;
    static const int SYS_PREPROCESSING;
    static const int SYS_APP_INIT;
    static const int SYS_APP_PAUSE;
    static const int SYS_APP_FOCUS;
    static const int SYS_SHOW_TIP;

    // Returns the next free id and advances the counter; thread-safe.
    static int next_index();
};

}  // namespace DaxFramework
