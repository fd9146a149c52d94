// A user of the library may number its own events during static initialisation, before or
// after the library's own statics run: the system's ids must not move with that order.
#include <gtest/gtest.h>

#include <vector>

#include "net/SysEvent.h"

using namespace DaxFramework;

namespace {

// Initialised before the library's translation units in this binary (test objects link first).
const int gEarlyConnectRead = SysEvent::SYS_TCP_CONNECT;
const int gEarlyUserId = SysEvent::next_index();

}  // namespace

TEST(SysEventTest, SystemIdsAreFixedAndUserIdsFollowThem) {
    const std::vector<int> ids = {
        SysEvent::SYS_UDP_RECV_DATA,  SysEvent::SYS_TCP_CONNECT,   SysEvent::SYS_TCP_EXCEPTION,
        SysEvent::SYS_TCP_DISCONNECT, SysEvent::SYS_TCP_RECV_DATA, SysEvent::SYS_RESOURCE_LOADED,
        SysEvent::SYS_PREPROCESSING,  SysEvent::SYS_APP_INIT,      SysEvent::SYS_APP_PAUSE,
        SysEvent::SYS_APP_FOCUS,      SysEvent::SYS_SHOW_TIP};
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        EXPECT_EQ(ids[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(gEarlyConnectRead, 1);
    EXPECT_GE(gEarlyUserId, 11);
    const int next = SysEvent::next_index();
    EXPECT_GT(next, gEarlyUserId);
    EXPECT_EQ(SysEvent::next_index(), next + 1);
}
