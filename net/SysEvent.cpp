#include "net/SysEvent.h"

#include <atomic>

namespace DaxFramework {
namespace {

// A function-local counter so the ids below are numbered from 0 no matter which
// translation unit's static initialisation runs first.
std::atomic<int>& Counter() {
    static std::atomic<int> counter{0};
    return counter;
}

}  // namespace

int SysEvent::next_index() {
    return Counter().fetch_add(1);
}

// Definition order is the id order.
const int SysEvent::SYS_UDP_RECV_DATA = SysEvent::next_index();
const int SysEvent::SYS_TCP_CONNECT = SysEvent::next_index();
const int SysEvent::SYS_TCP_EXCEPTION = SysEvent::next_index();
const int SysEvent::SYS_TCP_DISCONNECT = SysEvent::next_index();
const int SysEvent::SYS_TCP_RECV_DATA = SysEvent::next_index();
const int SysEvent::SYS_RESOURCE_LOADED = SysEvent::next_index();
const int SysEvent::SYS_PREPROCESSING = SysEvent::next_index();
const int SysEvent::SYS_APP_INIT = SysEvent::next_index();
const int SysEvent::SYS_APP_PAUSE = SysEvent::next_index();
const int SysEvent::SYS_APP_FOCUS = SysEvent::next_index();
const int SysEvent::SYS_SHOW_TIP = SysEvent::next_index();

}  // namespace DaxFramework
