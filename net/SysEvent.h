#pragma once

namespace DaxFramework {

// Event ids of the networking library. The system's own are fixed at compile time, so no
// static initialisation order can move them; users number their own events after them with
// next_index(), which starts at FIRST_USER_ID.
class SysEvent {
  public:
    static constexpr int SYS_UDP_RECV_DATA = 0;
    static constexpr int SYS_TCP_CONNECT = 1;
    static constexpr int SYS_TCP_EXCEPTION = 2;
    static constexpr int SYS_TCP_DISCONNECT = 3;
    static constexpr int SYS_TCP_RECV_DATA = 4;
    static constexpr int SYS_RESOURCE_LOADED = 5;
    static constexpr int SYS_PREPROCESSING = 6;
    static constexpr int SYS_APP_INIT = 7;
    static constexpr int SYS_APP_PAUSE = 8;
    static constexpr int SYS_APP_FOCUS = 9;
    static constexpr int SYS_SHOW_TIP = 10;
    static constexpr int FIRST_USER_ID = SYS_SHOW_TIP + 1;

    // Returns the next free id and advances the counter; thread-safe, and usable during static
    // initialisation.
    static int next_index();
};

}  // namespace DaxFramework
