#include "net/SysEvent.h"

#include <atomic>

namespace DaxFramework {

int SysEvent::next_index() {
    // Constant-initialised, so a read during any other file's static initialisation sees it.
    static constinit std::atomic<int> counter{FIRST_USER_ID};
    return counter.fetch_add(1);
}

}  // namespace DaxFramework
